import { describe, expect, it } from 'vitest';
import { resolveLocale, translateError, translator } from '../../src/i18n/translate';

const en = translator('en');
const zh = translator('zh-CN');

describe('t', () => {
  it('looks texts up in the locale, falls back to English, then to the key', () => {
    expect(zh('nav.tasks')).toBe('任务');
    expect(en('nav.tasks')).toBe('Tasks');
    expect(zh('no.such.key')).toBe('no.such.key');
  });

  it('fills placeholders', () => {
    const cases: [string, Record<string, unknown> | undefined, string][] = [
      ['common.items', undefined, '{count} items'],
      ['common.items', { count: 3 }, '3 items'],
      ['common.items', { count: null }, 'null items'],
      ['common.items', { count: undefined }, '{count} items'],
      ['detail.groupMeta', { count: 2 }, '2 items · {score} pts'],
      ['detail.logMeta', { date: '2024-05-01' }, 'Review log 2024-05-01 · generated on 2024-05-01'],
    ];
    for (const [key, params, want] of cases) expect(en(key, params)).toBe(want);
    expect(zh('update.failed', { error: 'x' })).toBe('更新失败：x');
  });

  it('returns the same function for a locale every time', () => {
    expect(translator('zh-CN')).toBe(zh);
  });
});

describe('translateError', () => {
  it.each([
    ['ai.empty_period', en, 'No completed tasks in this period, nothing to analyze.'],
    ['settings.sqlite', zh, '数据库错误'],
    ['webdav.auth_failed', zh, 'WebDAV 认证失败，请检查用户名/密码。'],
    ['任务不存在', zh, '任务不存在'],
    ['ai.request: connection refused', en, 'ai.request: connection refused'],
    ['ai.unknown_code', en, 'ai.unknown_code'],
    ['errors', en, 'errors'],
  ])('%s', (error, t, want) => {
    expect(translateError(t, error)).toBe(want);
  });
});

describe('resolveLocale', () => {
  it.each([
    ['zh-TW', 'zh-CN'],
    ['ZH_cn', 'zh-CN'],
    ['zh', 'zh-CN'],
    ['en-GB', 'en'],
    ['fr', 'en'],
    ['', 'en'],
    [null, 'en'],
  ])('%s gives %s', (name, want) => {
    expect(resolveLocale(name)).toBe(want);
  });
});
