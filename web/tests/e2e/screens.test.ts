import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, beforeAll, describe, it } from 'vitest';
import { hasCommands, openApp, openBrowser, queueDialog, screenshot, startHost, type Host } from './harness';
import { translator } from '../../src/i18n/translate';
import { makePng } from './png';

// Screenshots of the settings and projects views and the project dialogs in
// both languages and colour modes, for a reviewer; written only when
// TALLY_SCREENSHOT_DIR is set.
describe.skipIf(!process.env.TALLY_SCREENSHOT_DIR)('settings and projects screenshots', () => {
  let host: Host;
  let files: string;
  let picture: string;
  let withProjects = false;
  beforeAll(async () => {
    host = await startHost('en_US.UTF-8');
    files = mkdtempSync(join(tmpdir(), 'tally-shots-'));
    picture = join(files, 'gradient.png');
    writeFileSync(picture, makePng(640, 400, (x, y) => [(x * 255) / 640, (y * 255) / 400, 160]));
    withProjects = await hasCommands(host, ['create_project', 'launch_project', 'archive_project', 'set_core_project']);
    if (withProjects) {
      const make = async (name: string, icon: string, description: string) =>
        (await host.invoke<{ id: string }>('create_project', { input: { name, icon, description } })).value!.id;
      const core = await make('TallyLoom 开发', '💻', 'The desktop app: core, shell and the page.');
      await host.invoke('set_core_project', { id: core, core: true });
      const live = await make('Garden journal', '🌱', 'Weekly notes on what grows and what does not, kept for years.');
      await host.invoke('launch_project', { id: live, date: '2025-03-01' });
      const old = await make('Old experiments', '🧪', '');
      await host.invoke('archive_project', { id: old });
    }
  });
  afterAll(async () => {
    await host.stop();
    rmSync(files, { recursive: true, force: true });
  });

  for (const theme of ['light', 'dark'] as const) {
    it(theme, async () => {
      const browser = await openBrowser({ colorScheme: theme });
      const { page } = browser;
      try {
        await page.setViewportSize({ width: 1100, height: 1400 });
        for (const lang of ['en', 'zh-CN'] as const) {
          const t = translator(lang);
          await host.invoke('set_language', { lang });
          await page.goto('about:blank');
          await openApp(page, host, '#/settings');
          await page.locator('main section').nth(4).waitFor();
          await screenshot(page, `settings-${lang}-${theme}`);
          if (!withProjects) continue;

          await openApp(page, host, '#/projects');
          await page.locator('[data-testid=project-card]').first().waitFor();
          const toggle = page.getByRole('button', { name: t('projects.archivedSection', { count: 1 }) });
          if (await toggle.count()) await toggle.click();
          await screenshot(page, `projects-${lang}-${theme}`);

          await page.locator('[data-testid=project-card]').nth(1).getByRole('button', { name: t('common.edit') }).click();
          await page.getByRole('dialog').waitFor();
          await screenshot(page, `project-dialog-${lang}-${theme}`);
          await page.getByRole('button', { name: t('projectForm.uploadCustom') }).click();
          await queueDialog(host, picture);
          await page.getByTestId('crop-box').waitFor();
          await page.getByRole('button', { name: t('iconPicker.pick') }).click();
          await page.getByTestId('crop-box').locator('img').waitFor();
          await screenshot(page, `icon-picker-${lang}-${theme}`);
        }
      } finally {
        await host.invoke('set_language', { lang: 'auto' });
        await browser.close();
      }
    });
  }
});
