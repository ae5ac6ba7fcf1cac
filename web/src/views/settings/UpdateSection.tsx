import { useEffect } from 'react';
import { Download, ExternalLink, RefreshCw, RotateCcw } from 'lucide-react';
import { invokeCommand } from '../../api';
import { useLanguageStore } from '../../i18n/languageStore';
import { useUpdateStore } from '../../stores/update';
import { SettingsCard, buttonOutline, buttonPrimary } from './Card';

/** The product's web site, where installations without in-app updates get new versions;
 *  the same origin that serves the update manifest. */
export const PRODUCT_WEBSITE = 'https://tallyloom.app';

const green = 'text-emerald-600 dark:text-emerald-400';

export function UpdateSection() {
  const t = useLanguageStore((s) => s.t);
  const u = useUpdateStore();

  useEffect(() => {
    void useUpdateStore.getState().init();
  }, []);

  const openWebsite = () => {
    invokeCommand('open_url', { url: PRODUCT_WEBSITE }).catch(() => {
      window.open(PRODUCT_WEBSITE, '_blank');
    });
  };

  const percent = u.progress === null ? null : Math.round(u.progress * 100);
  const busy = u.status === 'checking' || u.status === 'downloading';

  return (
    <SettingsCard title={t('update.title')}>
      <p className="text-sm">
        {t('update.currentVersion')} <span className="tabular-nums">{u.currentVersion || '…'}</span>
      </p>
      {u.capability === 'website' ? (
        <div className="mt-3 space-y-3">
          <p className="text-sm text-muted-foreground">{t('update.websiteHint')}</p>
          <button type="button" onClick={openWebsite} className={buttonOutline}>
            <ExternalLink className="size-4" />
            {t('update.websiteGo')}
          </button>
        </div>
      ) : (
        <div className="mt-3 space-y-3">
          <div className="flex flex-wrap gap-2">
            <button type="button" disabled={busy} onClick={() => void u.check()} className={buttonOutline}>
              <RefreshCw className={`size-4 ${u.status === 'checking' ? 'animate-spin' : ''}`} />
              {u.status === 'checking' ? t('update.checking') : t('update.check')}
            </button>
            {u.status === 'available' && (
              <button type="button" onClick={() => void u.download()} className={buttonPrimary}>
                <Download className="size-4" />
                {t('update.download', { version: u.availableVersion ?? '' })}
              </button>
            )}
            {u.status === 'done' && (
              <button type="button" onClick={() => void u.relaunch()} className={buttonPrimary}>
                <RotateCcw className="size-4" />
                {t('update.relaunch')}
              </button>
            )}
          </div>
          {u.status === 'available' && (
            <>
              <p className={`text-sm ${green}`}>{t('update.available', { version: u.availableVersion ?? '' })}</p>
              {u.notes && (
                <div className="max-h-32 overflow-y-auto whitespace-pre-wrap rounded-md border p-3 text-sm">{u.notes}</div>
              )}
            </>
          )}
          {u.status === 'idle' && u.upToDate && <p className={`text-sm ${green}`}>{t('update.upToDate')}</p>}
          {u.status === 'downloading' && (
            <div className="space-y-2">
              <p className="text-sm">
                {percent === null ? t('update.downloading') : t('update.downloadingPercent', { percent })}
              </p>
              <div className="h-1.5 w-full overflow-hidden rounded-full bg-muted">
                <div
                  data-testid="update-bar"
                  className="h-full bg-primary transition-all"
                  style={{ width: `${percent ?? 30}%` }}
                />
              </div>
            </div>
          )}
          {u.status === 'done' && <p className={`text-sm ${green}`}>{t('update.done')}</p>}
          {u.status === 'error' && (
            <p className="text-sm text-destructive">{t('update.failed', { error: u.error ?? '' })}</p>
          )}
        </div>
      )}
    </SettingsCard>
  );
}
