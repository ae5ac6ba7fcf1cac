import { useEffect, useState } from 'react';
import dayjs from 'dayjs';
import { useLanguageStore } from '../i18n/languageStore';
import { Modal } from './Modal';

export interface LaunchDateDialogProps {
  open: boolean;
  /** "YYYY-MM-DD"; absent, null or empty means today. */
  initialDate?: string | null;
  onClose: () => void;
  onConfirm: (date: string) => void;
}

const DATE_SHAPE = /^\d{4}-\d{2}-\d{2}$/;

/** Asks for the day a project went live; the owner closes it. */
export function LaunchDateDialog({ open, initialDate, onClose, onConfirm }: LaunchDateDialogProps) {
  const t = useLanguageStore((s) => s.t);
  const [date, setDate] = useState('');
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (!open) return;
    setDate(initialDate ? initialDate : dayjs().format('YYYY-MM-DD'));
    setError(null);
  }, [open, initialDate]);

  const confirm = () => {
    if (!DATE_SHAPE.test(date)) {
      setError(t('launchDate.invalid'));
      return;
    }
    onConfirm(date);
  };

  return (
    <Modal open={open} onClose={onClose} title={t('launchDate.title')} widthClass="max-w-sm">
      <form
        onSubmit={(e) => {
          e.preventDefault();
          confirm();
        }}
      >
        <label className="block text-sm font-medium">
          {t('launchDate.label')}
          <input
            type="date"
            value={date}
            onChange={(e) => {
              setDate(e.target.value);
              setError(null);
            }}
            className="mt-1 block w-full rounded-md border bg-background px-3 py-2 text-sm dark:[color-scheme:dark]"
          />
        </label>
        <p className="mt-2 text-xs text-muted-foreground">{t('launchDate.hint')}</p>
        {error && <p className="mt-2 text-sm text-destructive">{error}</p>}
        <div className="mt-6 flex justify-end gap-2">
          <button
            type="button"
            onClick={onClose}
            className="rounded-md border px-4 py-2 text-sm hover:bg-accent hover:text-accent-foreground"
          >
            {t('common.cancel')}
          </button>
          <button
            type="submit"
            className="rounded-md bg-primary px-4 py-2 text-sm text-primary-foreground hover:bg-primary/90"
          >
            {t('common.confirm')}
          </button>
        </div>
      </form>
    </Modal>
  );
}
