import dayjs from 'dayjs';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useLanguageStore } from '../../src/i18n/languageStore';
import { answer, calls, resetNative } from './fakeNative';

const initial = useLanguageStore.getState();

beforeEach(() => {
  resetNative();
  useLanguageStore.setState(initial, true);
  vi.restoreAllMocks();
});

describe('languageStore.init', () => {
  it.each([
    // stored answer, system locale (or failure), expected locale and mode
    ['en', 'zh-CN', 'en', 'en'],
    ['zh-CN', 'en', 'zh-CN', 'zh-CN'],
    ['auto', 'zh-TW', 'zh-CN', 'auto'],
    ['klingon', 'zh-CN', 'zh-CN', 'auto'],
    [new Error('db'), 'fr', 'en', 'auto'],
  ])('stored %s, system %s', async (stored, system, locale, mode) => {
    answer('get_language', () => {
      if (stored instanceof Error) throw stored.message;
      return stored;
    });
    answer('get_system_locale', () => system);
    await useLanguageStore.getState().init();
    const s = useLanguageStore.getState();
    expect([s.locale, s.mode, s.ready]).toEqual([locale, mode, true]);
    expect(document.documentElement.lang).toBe(locale);
    expect(dayjs.locale()).toBe(locale === 'zh-CN' ? 'zh-cn' : 'en');
    expect(s.t('nav.tasks')).toBe(locale === 'zh-CN' ? '任务' : 'Tasks');
  });

  it('falls back to the web view language when the system locale cannot be read', async () => {
    vi.spyOn(navigator, 'language', 'get').mockReturnValue('zh-HK');
    await useLanguageStore.getState().init();
    expect(useLanguageStore.getState().locale).toBe('zh-CN');
  });
});

describe('languageStore.setMode', () => {
  it('switches auto → en → auto on a Chinese system and stores each choice', async () => {
    answer('get_language', () => 'auto');
    answer('get_system_locale', () => 'zh_CN');
    answer('set_language', () => null);
    const store = useLanguageStore.getState();
    await store.init();
    expect(document.documentElement.lang).toBe('zh-CN');
    await store.setMode('en');
    expect(useLanguageStore.getState().locale).toBe('en');
    expect(document.documentElement.lang).toBe('en');
    await store.setMode('auto');
    expect(useLanguageStore.getState()).toMatchObject({ locale: 'zh-CN', mode: 'auto' });
    expect(calls.filter((c) => c.cmd === 'set_language').map((c) => c.args)).toEqual([
      { lang: 'en' },
      { lang: 'auto' },
    ]);
  });

  it('still switches when the setting cannot be stored', async () => {
    await useLanguageStore.getState().setMode('zh-CN');
    expect(useLanguageStore.getState().locale).toBe('zh-CN');
  });
});
