import type { ReactNode } from 'react';
import { useLanguageStore } from '../i18n/languageStore';
import { Modal } from './Modal';

export interface ConfirmDialogProps {
  open: boolean;
  title: ReactNode;
  description: ReactNode;
  confirmText?: string;
  danger?: boolean;
  onConfirm: () => void;
  onCancel: () => void;
}

export function ConfirmDialog({
  open,
  title,
  description,
  confirmText,
  danger = false,
  onConfirm,
  onCancel,
}: ConfirmDialogProps) {
  const t = useLanguageStore((s) => s.t);
  const confirmColours = danger
    ? 'bg-destructive text-destructive-foreground hover:bg-destructive/90'
    : 'bg-primary text-primary-foreground hover:bg-primary/90';
  return (
    <Modal open={open} onClose={onCancel} title={title}>
      <p className="text-sm text-muted-foreground">{description}</p>
      <div className="mt-6 flex justify-end gap-2">
        <button
          type="button"
          onClick={onCancel}
          className="rounded-md border px-4 py-2 text-sm hover:bg-accent hover:text-accent-foreground"
        >
          {t('common.cancel')}
        </button>
        <button type="button" onClick={onConfirm} className={`rounded-md px-4 py-2 text-sm ${confirmColours}`}>
          {confirmText ?? t('common.confirm')}
        </button>
      </div>
    </Modal>
  );
}
