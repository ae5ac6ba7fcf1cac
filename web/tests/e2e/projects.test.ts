import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Locator, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { hasCommands, openApp, openBrowser, queueDialog, startHost, type Browser, type Host } from './harness';
import { makePng } from './png';

interface ProjectRecord {
  id: string;
  name: string;
  icon: string;
  status: string;
  launchedAt: string | null;
}

const cardNames = (page: Page) => page.locator('[data-testid=project-card] [data-testid=project-name]').allTextContents();
const card = (page: Page, name: string) =>
  page.locator('[data-testid=project-card]', { has: page.locator('[data-testid=project-name]', { hasText: name }) });

/** The colour at the centre of a picture, as the page decodes it. */
function centreColour(page: Page, src: string): Promise<number[]> {
  return page.evaluate(async (url) => {
    const img = new Image();
    img.src = url;
    await img.decode();
    const canvas = document.createElement('canvas');
    canvas.width = img.naturalWidth;
    canvas.height = img.naturalHeight;
    const ctx = canvas.getContext('2d')!;
    ctx.drawImage(img, 0, 0);
    return [img.naturalWidth, img.naturalHeight, ...ctx.getImageData(img.naturalWidth / 2, img.naturalHeight / 2, 1, 1).data.slice(0, 3)];
  }, src);
}

async function dragBy(page: Page, box: Locator, dx: number, dy: number): Promise<void> {
  const b = (await box.boundingBox())!;
  const x = b.x + b.width / 2;
  const y = b.y + b.height / 2;
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + dx / 2, y + dy / 2, { steps: 3 });
  await page.mouse.move(x + dx, y + dy, { steps: 3 });
  await page.mouse.up();
}

describe('projects view', () => {
  let host: Host;
  let browser: Browser;
  let files: string;
  let picture: string;
  beforeAll(async () => {
    host = await startHost('en_US.UTF-8');
    files = mkdtempSync(join(tmpdir(), 'tally-icons-'));
    // Three bands: red, green, blue from left to right.
    picture = join(files, 'bands.png');
    writeFileSync(picture, makePng(900, 300, (x) => (x < 300 ? [255, 0, 0] : x < 600 ? [0, 255, 0] : [0, 0, 255])));
    browser = await openBrowser();
  });
  afterAll(async () => {
    await browser?.close();
    await host?.stop();
    rmSync(files, { recursive: true, force: true });
  });

  const list = async () => (await host.invoke<ProjectRecord[]>('list_projects', { includeArchived: true })).value!;

  it('creates, edits with a cropped picture, reorders, launches, archives and reactivates', async (ctx) => {
    if (!(await hasCommands(host, ['list_projects', 'launch_project', 'archive_project']))) ctx.skip();
    const { page } = browser;
    await openApp(page, host, '#/projects');
    await card(page, '默认项目').waitFor();
    expect(await card(page, '默认项目').textContent()).toContain('Default');
    expect(await page.getByText(/^Archived \(/).count()).toBe(0);

    // New project: blank names keep Save disabled; the name is trimmed.
    await page.getByRole('button', { name: 'New project' }).click();
    let dialog = page.getByRole('dialog');
    await dialog.getByRole('heading', { name: 'New project' }).waitFor();
    const nameField = dialog.getByPlaceholder('e.g. TallyLoom development');
    expect(await nameField.evaluate((el) => el === document.activeElement)).toBe(true);
    await nameField.fill('   ');
    expect(await dialog.getByRole('button', { name: 'Save' }).isDisabled()).toBe(true);
    expect(await dialog.locator('button[aria-pressed=true]').textContent()).toBe('📁');
    await nameField.fill('  Alpha  ');
    await dialog.getByRole('button', { name: '🚀' }).click();
    await dialog.getByPlaceholder('What is this project about?').fill('first line\nsecond');
    await dialog.getByRole('button', { name: 'Save' }).click();
    await dialog.waitFor({ state: 'detached' });
    await card(page, 'Alpha').waitFor();
    let alpha = (await list()).find((p) => p.name === 'Alpha')!;
    expect(alpha.icon).toBe('🚀');

    // Edit: a cropped picture replaces the emoji. OK waits for a preview.
    await card(page, 'Alpha').getByRole('button', { name: 'Edit' }).click();
    dialog = page.getByRole('dialog');
    await dialog.getByRole('heading', { name: 'Edit project' }).waitFor();
    expect(await dialog.locator('button[aria-pressed=true]').textContent()).toBe('🚀');
    await dialog.getByRole('button', { name: 'Upload custom image' }).click();
    const picker = page.getByRole('dialog').filter({ has: page.getByRole('heading', { name: 'Custom project icon' }) });
    expect(await picker.getByRole('button', { name: 'OK' }).isDisabled()).toBe(true);
    await queueDialog(host, null);
    await picker.getByRole('button', { name: 'Choose image' }).click();
    await page.waitForTimeout(200);
    expect(await picker.getByRole('button', { name: 'OK' }).isDisabled()).toBe(true);
    await queueDialog(host, picture);
    await picker.getByRole('button', { name: 'Choose image' }).click();
    await picker.getByRole('button', { name: 'Choose again' }).waitFor();
    expect(await picker.getByTestId('zoom-text').textContent()).toBe('100%');
    // Zoom to the largest and back, then drag fully to the right: the left band shows.
    await picker.locator('input[type=range]').fill('4');
    expect(await picker.getByTestId('zoom-text').textContent()).toBe('400%');
    await picker.getByRole('button', { name: 'Reset' }).click();
    expect(await picker.getByTestId('zoom-text').textContent()).toBe('100%');
    await dragBy(page, picker.getByTestId('crop-box'), 400, 50);
    const img = picker.getByTestId('crop-box').locator('img');
    expect(await img.evaluate((el) => (el as HTMLElement).style.left)).toBe('0px');
    await picker.getByRole('button', { name: 'OK' }).click();
    await picker.waitFor({ state: 'detached' });
    expect(await dialog.getByTestId('current-icon').textContent()).toContain('Custom image');
    expect(await dialog.locator('button[aria-pressed=true]').count()).toBe(0);
    await dialog.getByRole('button', { name: 'Save' }).click();
    await dialog.waitFor({ state: 'detached' });
    alpha = (await list()).find((p) => p.name === 'Alpha')!;
    expect(alpha.icon.startsWith('data:image/png;base64,')).toBe(true);
    expect(await centreColour(page, alpha.icon)).toEqual([256, 256, 255, 0, 0]);
    expect(await card(page, 'Alpha').locator('img').getAttribute('src')).toBe(alpha.icon);

    // Reordering follows the core; the end buttons are disabled.
    const before = await cardNames(page);
    expect(before).toHaveLength(2);
    const first = card(page, before[0]);
    expect(await first.getByRole('button', { name: 'Move up' }).isDisabled()).toBe(true);
    await first.getByRole('button', { name: 'Move down' }).click();
    await expect.poll(() => cardNames(page)).toEqual([before[1], before[0]]);
    expect(await card(page, before[0]).getByRole('button', { name: 'Move down' }).isDisabled()).toBe(true);

    // Launch asks for a date, prefilled with today; an emptied field is refused.
    await card(page, 'Alpha').getByRole('button', { name: 'Mark as launched' }).click();
    dialog = page.getByRole('dialog');
    const date = dialog.locator('input[type=date]');
    expect(await date.inputValue()).toMatch(/^\d{4}-\d{2}-\d{2}$/);
    await date.fill('');
    await dialog.getByRole('button', { name: 'Confirm' }).click();
    await dialog.getByText('Please pick a valid date.').waitFor();
    await date.fill('2025-01-02');
    expect(await dialog.getByText('Please pick a valid date.').count()).toBe(0);
    await dialog.getByRole('button', { name: 'Confirm' }).click();
    await dialog.waitFor({ state: 'detached' });
    await card(page, 'Alpha').getByText('Launched').waitFor();
    expect((await list()).find((p) => p.name === 'Alpha')!.launchedAt?.slice(0, 10)).toBe('2025-01-02');
    await card(page, 'Alpha').getByRole('button', { name: 'Back to in progress' }).click();
    await card(page, 'Alpha').getByRole('button', { name: 'Mark as launched' }).waitFor();

    // A save the core refuses stays in the dialog and in the banner.
    await card(page, 'Alpha').getByRole('button', { name: 'Edit' }).click();
    await host.invoke('archive_project', { id: alpha.id });
    await page.getByRole('dialog').getByRole('button', { name: 'Save' }).click();
    await page.getByRole('dialog').getByText('已归档项目不可修改，请先重新激活').waitFor();
    expect(await page.getByRole('alert').textContent()).toBe('已归档项目不可修改，请先重新激活');
    await page.getByRole('dialog').getByRole('button', { name: 'Cancel' }).click();

    // Archived projects fold at the bottom, closed at first after a reload.
    await page.reload();
    await page.getByRole('button', { name: 'Archived (1)' }).waitFor();
    expect(await cardNames(page)).toEqual(['默认项目']);
    await page.getByRole('button', { name: 'Archived (1)' }).click();
    const archived = page.getByTestId('archived-card');
    expect(await archived.textContent()).toMatch(/Alpha.*Archived.*Cumulative 0min · archived \d{4}-\d{2}-\d{2}/s);
    await archived.getByRole('button', { name: 'Reactivate' }).click();
    const confirm = page.getByRole('dialog');
    expect(await confirm.textContent()).toContain('Restore "Alpha" to "In progress" status and move it back to the project list.');
    await confirm.getByRole('button', { name: 'Activate' }).click();
    await card(page, 'Alpha').waitFor();
    expect(await page.getByRole('button', { name: /^Archived/ }).count()).toBe(0);
    expect(await page.getByRole('alert').count()).toBe(0);

    // The card's upper part opens the detail page.
    await card(page, 'Alpha').getByTitle('View project details').click();
    await page.waitForFunction((id) => location.hash === `#/projects/${id}`, alpha.id);
  });

  it('shows the view in Chinese', async (ctx) => {
    if (!(await hasCommands(host, ['list_projects']))) ctx.skip();
    await host.invoke('set_language', { lang: 'zh-CN' });
    const { page } = browser;
    try {
      // A fresh load: the language is read when the page starts.
      await page.goto('about:blank');
      await openApp(page, host, '#/projects');
      await page.locator('main h1', { hasText: '项目' }).waitFor();
      expect(await card(page, '默认项目').textContent()).toContain('默认');
      await page.getByRole('button', { name: '新建项目' }).click();
      const dialog = page.getByRole('dialog');
      expect(await dialog.textContent()).toContain('项目名称');
      await dialog.getByRole('button', { name: '上传自定义图片' }).click();
      await page.getByRole('heading', { name: '自定义项目图标' }).waitFor();
      expect(await page.getByText('选择一张图片（png / jpg），拖动调整位置、缩放裁剪').count()).toBe(1);
    } finally {
      await host.invoke('set_language', { lang: 'auto' });
    }
  });
});
