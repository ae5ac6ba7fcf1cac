// Text lookup, placeholder filling, error display and language resolution.
import { en } from './en';
import { zhCN } from './zh-CN';

export type Locale = 'en' | 'zh-CN';
export type LanguageMode = 'auto' | Locale;
export type Params = Record<string, unknown>;
export type TFunction = (key: string, params?: Params) => string;

export const dictionaries: Record<Locale, Record<string, string>> = { en, 'zh-CN': zhCN };

const PLACEHOLDER = /\{([A-Za-z0-9_]+)\}/g;

export function fill(text: string, params: Params): string {
  return text.replace(PLACEHOLDER, (whole, name: string) => {
    if (!Object.prototype.hasOwnProperty.call(params, name)) return whole;
    const v = params[name];
    return v === undefined ? whole : String(v);
  });
}

function lookup(locale: Locale, key: string): string {
  const own = dictionaries[locale];
  if (Object.prototype.hasOwnProperty.call(own, key)) return own[key];
  if (Object.prototype.hasOwnProperty.call(en, key)) return (en as Record<string, string>)[key];
  return key;
}

const cache = new Map<Locale, TFunction>();

/** The translation function of a locale; the same function object each time. */
export function translator(locale: Locale): TFunction {
  let t = cache.get(locale);
  if (!t) {
    t = (key, params) => {
      const text = lookup(locale, key);
      return params ? fill(text, params) : text;
    };
    cache.set(locale, t);
  }
  return t;
}

/** The text to show for an error a command returned: bare dotted codes are
 *  translated, everything else is shown as it came. */
export function translateError(t: TFunction, error: unknown): string {
  const text = String(error);
  const key = `errors.${text}`;
  if (text.includes('.') && Object.prototype.hasOwnProperty.call(en, key)) return t(key);
  return text;
}

export function resolveLocale(name: string | null | undefined): Locale {
  return name && name.toLowerCase().startsWith('zh') ? 'zh-CN' : 'en';
}

export function isLanguageMode(v: unknown): v is LanguageMode {
  return v === 'auto' || v === 'en' || v === 'zh-CN';
}
