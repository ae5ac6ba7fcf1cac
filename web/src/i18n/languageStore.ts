import dayjs from 'dayjs';
import 'dayjs/locale/zh-cn';
import { create } from 'zustand';
import { invokeCommand } from '../api';
import { isLanguageMode, resolveLocale, translator } from './translate';
import type { LanguageMode, Locale, TFunction } from './translate';

export interface LanguageState {
  locale: Locale;
  mode: LanguageMode;
  ready: boolean;
  t: TFunction;
  init: () => Promise<void>;
  setMode: (mode: LanguageMode) => Promise<void>;
}

async function systemLocale(): Promise<string | null> {
  try {
    return String(await invokeCommand('get_system_locale'));
  } catch {
    return (typeof navigator !== 'undefined' && navigator.language) || null;
  }
}

async function localeFor(mode: LanguageMode): Promise<Locale> {
  return mode === 'auto' ? resolveLocale(await systemLocale()) : mode;
}

function applyLocale(locale: Locale): void {
  dayjs.locale(locale === 'zh-CN' ? 'zh-cn' : 'en');
  document.documentElement.lang = locale;
}

export const useLanguageStore = create<LanguageState>()((set) => ({
  locale: 'en',
  mode: 'auto',
  ready: false,
  t: translator('en'),
  init: async () => {
    let mode: LanguageMode = 'auto';
    try {
      const stored = await invokeCommand('get_language');
      if (isLanguageMode(stored)) mode = stored;
    } catch {
      // No stored choice readable: follow the system.
    }
    const locale = await localeFor(mode);
    applyLocale(locale);
    set({ locale, mode, ready: true, t: translator(locale) });
  },
  setMode: async (mode) => {
    try {
      await invokeCommand('set_language', { lang: mode });
    } catch {
      // The interface still switches; the stored choice stays as it was.
    }
    const locale = await localeFor(mode);
    applyLocale(locale);
    set({ locale, mode, t: translator(locale) });
  },
}));
