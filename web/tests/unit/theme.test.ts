import { beforeEach, describe, expect, it, vi } from 'vitest';
import { THEME_KEY, applyTheme, initialTheme, useThemeStore } from '../../src/stores/theme';

function preferDark(dark: boolean) {
  window.matchMedia = vi.fn().mockReturnValue({ matches: dark }) as unknown as typeof window.matchMedia;
}

beforeEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
  document.documentElement.className = '';
});

describe('colour mode', () => {
  it('starts from the stored mode, else the system preference', () => {
    preferDark(true);
    expect(initialTheme()).toBe('dark');
    localStorage.setItem(THEME_KEY, 'light');
    expect(initialTheme()).toBe('light');
    localStorage.setItem(THEME_KEY, 'purple');
    preferDark(false);
    expect(initialTheme()).toBe('light');
  });

  it('keeps the first mode it applied even after the system preference changes', () => {
    preferDark(true);
    applyTheme(initialTheme());
    expect(localStorage.getItem(THEME_KEY)).toBe('dark');
    preferDark(false);
    expect(initialTheme()).toBe('dark');
  });

  it('treats unreadable storage and a failing preference query as light', () => {
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(() => {
      throw new Error('denied');
    });
    window.matchMedia = (() => {
      throw new Error('unsupported');
    }) as unknown as typeof window.matchMedia;
    expect(initialTheme()).toBe('light');
  });

  it('setTheme sets the document class and the stored value', () => {
    useThemeStore.getState().setTheme('dark');
    expect(document.documentElement.classList.contains('dark')).toBe(true);
    expect(useThemeStore.getState().theme).toBe('dark');
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(() => {
      throw new Error('full');
    });
    useThemeStore.getState().setTheme('light');
    expect(document.documentElement.classList.contains('dark')).toBe(false);
    expect(useThemeStore.getState().theme).toBe('light');
  });
});
