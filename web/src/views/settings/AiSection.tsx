import { useEffect, useState } from 'react';
import { api } from '../../api';
import { DropdownSelect } from '../../components/DropdownSelect';
import { useLanguageStore } from '../../i18n/languageStore';
import { translateError } from '../../i18n/translate';
import { DEFAULT_PRESET, aiPresets, matchPreset, presetById } from './aiPresets';
import { MessageLine, SettingsCard, buttonOutline, buttonPrimary, inputClass, type Message } from './Card';

interface ConfigView {
  hasApiKey: boolean;
  baseUrl: string;
  model: string;
  provider: string;
}

/** The user's own AI provider: preset, key (write-only), base URL, model; save and test. */
export function AiSection() {
  const t = useLanguageStore((s) => s.t);
  const [config, setConfig] = useState<ConfigView | null>(null);
  const [apiKey, setApiKey] = useState('');
  const [baseUrl, setBaseUrl] = useState(DEFAULT_PRESET.baseUrl);
  const [model, setModel] = useState(DEFAULT_PRESET.model);
  const [provider, setProvider] = useState<string>('openai_compatible');
  const [preset, setPreset] = useState(DEFAULT_PRESET.id);
  const [saving, setSaving] = useState(false);
  const [testing, setTesting] = useState(false);
  const [message, setMessage] = useState<Message | null>(null);

  useEffect(() => {
    let live = true;
    (api.settings.getDeepseekConfig() as Promise<ConfigView>).then(
      (c) => {
        if (!live) return;
        setConfig(c);
        setBaseUrl(c.baseUrl);
        setModel(c.model);
        setProvider(c.provider);
        setPreset(matchPreset(c));
      },
      (e) => live && setMessage({ kind: 'error', text: translateError(useLanguageStore.getState().t, e) }),
    );
    return () => {
      live = false;
    };
  }, []);

  const choosePreset = (id: string) => {
    const p = presetById(id);
    setPreset(p.id);
    setProvider(p.provider);
    setBaseUrl(p.baseUrl);
    setModel(p.model);
  };

  const save = async () => {
    if (saving) return;
    setSaving(true);
    setMessage(null);
    try {
      const key = apiKey.trim();
      await api.settings.setDeepseekConfig({
        apiKey: key === '' ? null : key,
        baseUrl: baseUrl.trim(),
        model: model.trim(),
        provider,
      });
      setApiKey('');
      const c = (await api.settings.getDeepseekConfig()) as ConfigView;
      setConfig(c);
      setBaseUrl(c.baseUrl);
      setModel(c.model);
      setMessage({ kind: 'ok', text: t('settings.saved') });
    } catch (e) {
      setMessage({ kind: 'error', text: translateError(t, e) });
    } finally {
      setSaving(false);
    }
  };

  const test = async () => {
    setTesting(true);
    setMessage(null);
    try {
      const answer = await api.settings.testConnection();
      setMessage({ kind: 'ok', text: String(answer) });
    } catch (e) {
      setMessage({ kind: 'error', text: translateError(t, e) });
    } finally {
      setTesting(false);
    }
  };

  return (
    <SettingsCard title={t('settings.deepseekTitle')} hint={t('settings.aiProviderHint')}>
      <form
        className="space-y-4"
        onSubmit={(e) => {
          e.preventDefault();
          void save();
        }}
      >
        <div>
          <span className="mb-1 block text-sm font-medium">{t('settings.aiProvider')}</span>
          <DropdownSelect
            value={preset}
            options={aiPresets.map((p) => ({ value: p.id, label: t(p.labelKey) }))}
            onChange={choosePreset}
            title={t('settings.aiProvider')}
          />
        </div>
        <label className="block">
          <span className="mb-1 block text-sm font-medium">{t('settings.apiKey')}</span>
          <input
            type="password"
            name="apiKey"
            autoComplete="off"
            value={apiKey}
            onChange={(e) => setApiKey(e.target.value)}
            placeholder={config?.hasApiKey ? t('settings.apiKeyConfigured') : t('settings.apiKeyPlaceholder')}
            className={inputClass}
          />
        </label>
        <div className="grid gap-4 sm:grid-cols-2">
          <label className="block min-w-0">
            <span className="mb-1 block text-sm font-medium">{t('settings.baseUrl')}</span>
            <input
              name="baseUrl"
              value={baseUrl}
              onChange={(e) => setBaseUrl(e.target.value)}
              placeholder={DEFAULT_PRESET.baseUrl}
              className={inputClass}
            />
          </label>
          <label className="block min-w-0">
            <span className="mb-1 block text-sm font-medium">{t('settings.model')}</span>
            <input
              name="model"
              value={model}
              onChange={(e) => setModel(e.target.value)}
              placeholder={DEFAULT_PRESET.model}
              className={inputClass}
            />
          </label>
        </div>
        <MessageLine message={message} />
        <div className="flex flex-wrap gap-2">
          <button type="submit" disabled={saving} className={buttonPrimary}>
            {saving ? t('common.saving') : t('common.save')}
          </button>
          <button type="button" disabled={testing} onClick={() => void test()} className={buttonOutline}>
            {testing ? t('common.testing') : t('settings.testConnection')}
          </button>
        </div>
      </form>
    </SettingsCard>
  );
}
