import { useEffect } from 'react';
import { useNavigate } from 'react-router';
import { Trophy, X } from 'lucide-react';
import { AchievementBadge } from '../achievements/AchievementBadge';
import { useLanguageStore } from '../i18n/languageStore';
import { useToastStore, type Toast } from '../stores/toast';

export const TOAST_MS = 5000;

function AchievementToast({ toast }: { toast: Toast }) {
  const t = useLanguageStore((s) => s.t);
  const dismiss = useToastStore((s) => s.dismiss);
  const navigate = useNavigate();

  useEffect(() => {
    const timer = window.setTimeout(() => dismiss(toast.key), TOAST_MS);
    return () => window.clearTimeout(timer);
  }, [toast.key, dismiss]);

  return (
    <div
      role="status"
      onClick={() => {
        dismiss(toast.key);
        navigate('/achievements');
      }}
      className="pointer-events-auto flex w-80 cursor-pointer items-center gap-3 rounded-lg border bg-card p-3 text-card-foreground shadow-lg"
    >
      <AchievementBadge id={toast.id} unlocked size={32} fallback={toast.icon} />
      <div className="min-w-0 flex-1">
        <div className="flex items-center gap-1 text-xs text-muted-foreground">
          <Trophy className="h-3 w-3" />
          {t('achievements.toastTitle')}
        </div>
        <div className="truncate text-sm font-medium">{t(`achievements.sys.${toast.id}.name`)}</div>
      </div>
      <button
        type="button"
        aria-label={t('achievements.toastClose')}
        onClick={(e) => {
          e.stopPropagation();
          dismiss(toast.key);
        }}
        className="rounded-md p-1 text-muted-foreground hover:bg-accent hover:text-accent-foreground"
      >
        <X className="h-4 w-4" />
      </button>
    </div>
  );
}

export function ToastStack() {
  const toasts = useToastStore((s) => s.toasts);
  if (toasts.length === 0) return null;
  return (
    <div className="pointer-events-none fixed right-4 bottom-4 z-[60] flex flex-col gap-2">
      {toasts.map((toast) => (
        <AchievementToast key={toast.key} toast={toast} />
      ))}
    </div>
  );
}
