// Pictures of a view in both languages and colour modes, for a reviewer;
// taken only when TALLY_SCREENSHOT_DIR names a folder.
import type { Page } from 'playwright-core';
import { screenshot, type Host } from './harness';

/** Reloads the page in each language and colour mode and saves one picture of each. */
export async function shootModes(page: Page, host: Host, name: string, ready: (page: Page) => Promise<void>): Promise<void> {
  if (!process.env.TALLY_SCREENSHOT_DIR) return;
  const before = await host.invoke<string>('get_language');
  try {
    for (const lang of ['en', 'zh-CN']) {
      await host.invoke('set_language', { lang });
      for (const theme of ['light', 'dark']) {
        await page.evaluate((t) => localStorage.setItem('tallyloom-theme', t), theme);
        await page.reload();
        await page.waitForSelector('aside nav a');
        await ready(page);
        await screenshot(page, `${name}-${lang}-${theme}`);
      }
    }
  } finally {
    await host.invoke('set_language', { lang: before.value ?? 'auto' });
  }
}
