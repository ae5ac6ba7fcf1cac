import { DropdownSelect } from '../components/DropdownSelect';
import { useLanguageStore } from '../i18n/languageStore';
import type { LanguageMode } from '../i18n/translate';
import { useThemeStore, type Theme } from '../stores/theme';
import { AiSection } from './settings/AiSection';
import { SettingsCard } from './settings/Card';
import { DataSection } from './settings/DataSection';
import { UpdateSection } from './settings/UpdateSection';

export function SettingsView() {
  const t = useLanguageStore((s) => s.t);
  const mode = useLanguageStore((s) => s.mode);
  const setMode = useLanguageStore((s) => s.setMode);
  const theme = useThemeStore((s) => s.theme);
  const setTheme = useThemeStore((s) => s.setTheme);

  return (
    <div className="mx-auto max-w-3xl space-y-6 p-8">
      <h1 className="text-2xl font-bold">{t('settings.title')}</h1>
      <SettingsCard title={t('settings.languageTitle')} hint={t('settings.languageHint')}>
        <DropdownSelect
          className="w-full max-w-60"
          value={mode}
          options={[
            { value: 'auto', label: t('settings.languageAuto') },
            { value: 'en', label: t('settings.languageEn') },
            { value: 'zh-CN', label: t('settings.languageZh') },
          ]}
          onChange={(v) => void setMode(v as LanguageMode)}
          title={t('settings.languageTitle')}
        />
      </SettingsCard>
      <SettingsCard title={t('settings.themeTitle')} hint={t('settings.themeHint')}>
        <DropdownSelect
          className="w-full max-w-60"
          value={theme}
          options={[
            { value: 'light', label: t('theme.light') },
            { value: 'dark', label: t('theme.dark') },
          ]}
          onChange={(v) => setTheme(v as Theme)}
          title={t('settings.themeTitle')}
        />
      </SettingsCard>
      <AiSection />
      <DataSection />
      <UpdateSection />
      <p className="pb-4 text-center text-xs text-muted-foreground">{t('brand.footer')}</p>
    </div>
  );
}
