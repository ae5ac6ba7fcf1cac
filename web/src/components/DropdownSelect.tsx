import { useEffect, useRef, useState, type ReactNode } from 'react';
import { ChevronDown } from 'lucide-react';
import { useLanguageStore } from '../i18n/languageStore';

export interface DropdownOption<V extends string = string> {
  value: V;
  label: ReactNode;
}

export interface DropdownSelectProps<V extends string = string> {
  value: V | string;
  options: DropdownOption<V>[];
  onChange: (value: V) => void;
  placeholder?: ReactNode;
  className?: string;
  title?: string;
}

/** A button that opens a floating list of options. A press outside or
 *  Escape closes the list. */
export function DropdownSelect<V extends string = string>({
  value,
  options,
  onChange,
  placeholder,
  className = '',
  title,
}: DropdownSelectProps<V>) {
  const t = useLanguageStore((s) => s.t);
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return;
    const onDown = (e: MouseEvent) => {
      if (root.current && !root.current.contains(e.target as Node)) setOpen(false);
    };
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') setOpen(false);
    };
    document.addEventListener('mousedown', onDown);
    window.addEventListener('keydown', onKey);
    return () => {
      document.removeEventListener('mousedown', onDown);
      window.removeEventListener('keydown', onKey);
    };
  }, [open]);

  const current = options.find((o) => o.value === value);
  return (
    <div ref={root} className={`relative ${className}`}>
      <button
        type="button"
        title={title}
        aria-haspopup="listbox"
        aria-expanded={open}
        onClick={() => setOpen((o) => !o)}
        className="flex h-9 w-full items-center justify-between gap-2 rounded-md border border-input bg-background px-3 text-sm hover:bg-accent/50"
      >
        <span className={`flex min-w-0 items-center gap-2 truncate ${current ? '' : 'text-muted-foreground'}`}>
          {current ? current.label : (placeholder ?? t('common.selectPlaceholder'))}
        </span>
        <ChevronDown
          className={`size-4 shrink-0 text-muted-foreground transition-transform ${open ? 'rotate-180' : ''}`}
        />
      </button>
      {open && (
        <div
          role="listbox"
          className="absolute top-full right-0 left-0 z-50 mt-1 max-h-56 overflow-y-auto rounded-md border bg-popover p-1 text-popover-foreground shadow-md"
        >
          {options.length === 0 ? (
            <div className="px-2 py-1.5 text-sm text-muted-foreground">{t('common.noOptions')}</div>
          ) : (
            options.map((o) => (
              <button
                key={o.value}
                type="button"
                role="option"
                aria-selected={o.value === value}
                onClick={() => {
                  onChange(o.value);
                  setOpen(false);
                }}
                className={`flex w-full items-center gap-2 rounded-sm px-2 py-1.5 text-left text-sm hover:bg-accent hover:text-accent-foreground ${
                  o.value === value ? 'bg-accent font-medium text-accent-foreground' : ''
                }`}
              >
                {o.label}
              </button>
            ))
          )}
        </div>
      )}
    </div>
  );
}
