import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { en } from '../../src/i18n/en';
import { zhCN } from '../../src/i18n/zh-CN';

const SRC = join(__dirname, '../../src');

function sources(dir: string): string[] {
  return readdirSync(dir).flatMap((name) => {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) return sources(path);
    return /\.(ts|tsx)$/.test(name) && !dir.endsWith('i18n') ? [path] : [];
  });
}

const placeholders = (text: string) => [...text.matchAll(/\{(\w+)\}/g)].map((m) => m[1]).sort();

describe('dictionaries', () => {
  it('hold the same 501 keys in both languages, with the same placeholders', () => {
    expect(Object.keys(zhCN).sort()).toEqual(Object.keys(en).sort());
    expect(Object.keys(en)).toHaveLength(501);
    for (const [key, text] of Object.entries(en)) {
      expect(placeholders((zhCN as Record<string, string>)[key]), key).toEqual(placeholders(text));
    }
  });

  it('have no empty text', () => {
    for (const dict of [en, zhCN]) {
      for (const [key, text] of Object.entries(dict)) expect(text.length, key).toBeGreaterThan(0);
    }
  });

  it('contain every key the code looks up', () => {
    const literal = /\bt\(\s*['"]([^'"]+)['"]|labelKey:\s*['"]([^'"]+)['"]/g;
    const template = /\bt\(\s*`([^`$]*)\$\{/g;
    const used: string[] = [];
    const prefixes: string[] = [];
    for (const file of sources(SRC)) {
      const text = readFileSync(file, 'utf8');
      for (const m of text.matchAll(literal)) used.push(m[1] ?? m[2]);
      for (const m of text.matchAll(template)) prefixes.push(m[1]);
    }
    expect(used.length).toBeGreaterThan(20);
    const missing = used.filter((k) => !(k in en));
    expect(missing).toEqual([]);
    for (const p of prefixes) expect(Object.keys(en).some((k) => k.startsWith(p)), p).toBe(true);
  });
});
