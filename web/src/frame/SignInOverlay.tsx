import { LoaderCircle } from 'lucide-react';
import { useLanguageStore } from '../i18n/languageStore';
import { useSignInStore } from '../stores/signIn';

/** Blocks the window while a sign-in handed over from the web site runs. */
export function SignInOverlay() {
  const t = useLanguageStore((s) => s.t);
  const phase = useSignInStore((s) => s.phase);
  const error = useSignInStore((s) => s.error);
  const dismiss = useSignInStore((s) => s.dismiss);
  if (phase === 'idle') return null;
  return (
    <div role="dialog" aria-modal="true" className="fixed inset-0 z-[70] flex items-center justify-center bg-background/70">
      <div className="w-80 rounded-lg border bg-card p-6 text-center text-card-foreground shadow-lg">
        {phase === 'signing-in' ? (
          <div className="flex flex-col items-center gap-3">
            <LoaderCircle className="h-6 w-6 animate-spin" />
            <p className="text-sm">{t('vel.signingIn')}</p>
          </div>
        ) : (
          <div className="flex flex-col items-center gap-3">
            <p className="text-sm text-destructive">{t('vel.signInFailed')}</p>
            {error ? (
              <p className="max-h-24 w-full overflow-auto text-xs break-all text-muted-foreground">{error}</p>
            ) : null}
            <button
              type="button"
              onClick={dismiss}
              className="rounded-md bg-primary px-4 py-2 text-sm text-primary-foreground hover:bg-primary/90"
            >
              {t('vel.dismiss')}
            </button>
          </div>
        )}
      </div>
    </div>
  );
}
