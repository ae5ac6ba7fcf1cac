import { useEffect, type ReactNode } from 'react';
import { X } from 'lucide-react';
import { useLanguageStore } from '../i18n/languageStore';

export interface ModalProps {
  open: boolean;
  onClose: () => void;
  title: ReactNode;
  children?: ReactNode;
  /** Replaces the default width limit (max-w-md). */
  widthClass?: string;
}

/** A dialog over the whole window. It never closes itself: the owner clears
 *  `open` in `onClose` (backdrop click, close button, Escape). */
export function Modal({ open, onClose, title, children, widthClass }: ModalProps) {
  const t = useLanguageStore((s) => s.t);

  useEffect(() => {
    if (!open) return;
    // Each open dialog listens on its own, so one Escape reaches every open dialog.
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') onClose();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [open, onClose]);

  if (!open) return null;
  return (
    <div className="fixed inset-0 z-50 flex items-center justify-center p-4">
      <div className="absolute inset-0 bg-black/50" onClick={onClose} data-testid="modal-backdrop" />
      <div
        role="dialog"
        aria-modal="true"
        className={`relative w-full ${widthClass ?? 'max-w-md'} rounded-lg border bg-card p-6 text-card-foreground shadow-lg`}
      >
        <div className="mb-4 flex items-start justify-between gap-4">
          <h2 className="text-lg font-semibold">{title}</h2>
          <button
            type="button"
            aria-label={t('common.close')}
            onClick={onClose}
            className="rounded-md p-1 text-muted-foreground hover:bg-accent hover:text-accent-foreground"
          >
            <X className="h-4 w-4" />
          </button>
        </div>
        {children}
      </div>
    </div>
  );
}
