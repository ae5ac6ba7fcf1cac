import { createServer, type Server } from 'node:http';
import { mkdtempSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { hasCommands, openApp, openBrowser, queueDialog, startHost, type Browser, type Host } from './harness';

// An OpenAI-compatible chat provider on 127.0.0.1 that records the keys it is sent.
async function startChatStandIn(): Promise<{ base: string; keys: string[]; close: () => Promise<void> }> {
  const keys: string[] = [];
  const server: Server = createServer((req, res) => {
    keys.push(String(req.headers.authorization ?? ''));
    req.resume();
    req.on('end', () => {
      res.setHeader('Content-Type', 'application/json');
      res.end(JSON.stringify({ choices: [{ message: { role: 'assistant', content: '正常' } }] }));
    });
  });
  await new Promise<void>((ok) => server.listen(0, '127.0.0.1', ok));
  const { port } = server.address() as { port: number };
  return {
    base: `http://127.0.0.1:${port}/v1`,
    keys,
    close: () => new Promise((ok) => server.close(() => ok())),
  };
}

async function choose(page: Page, dropdownTitle: string, option: string): Promise<void> {
  await page.locator(`button[title="${dropdownTitle}"]`).click();
  await page.getByRole('option', { name: option, exact: true }).click();
}

const message = (page: Page, section: string) =>
  page.locator('section', { has: page.getByRole('heading', { name: section }) }).locator('[role=status],[role=alert]');

describe('settings view', () => {
  let host: Host;
  let browser: Browser;
  let chat: Awaited<ReturnType<typeof startChatStandIn>>;
  let files: string;
  beforeAll(async () => {
    host = await startHost('en_US.UTF-8');
    chat = await startChatStandIn();
    files = mkdtempSync(join(tmpdir(), 'tally-backups-'));
    browser = await openBrowser();
  });
  afterAll(async () => {
    await browser?.close();
    await chat?.close();
    await host?.stop();
    rmSync(files, { recursive: true, force: true });
  });

  it('saves and tests the AI provider without ever showing the key', async () => {
    const { page } = browser;
    await openApp(page, host, '#/settings');
    const ai = page.locator('section', { has: page.getByRole('heading', { name: 'AI review' }) });
    await expect.poll(() => ai.locator('button[title="AI provider"]').textContent()).toBe('DeepSeek');
    expect(await ai.locator('input[name=baseUrl]').inputValue()).toBe('https://api.deepseek.com');

    // Testing without a stored key shows the translated code.
    await ai.getByRole('button', { name: 'Test connection' }).click();
    await expect
      .poll(() => message(page, 'AI review').textContent())
      .toBe('No AI interface configured yet. Add your API key in Settings first.');

    // The custom preset empties both fields; Enter in a field saves.
    await choose(page, 'AI provider', 'Custom (OpenAI-compatible)');
    expect(await ai.locator('input[name=baseUrl]').inputValue()).toBe('');
    await ai.locator('input[name=baseUrl]').fill(chat.base);
    await ai.locator('input[name=model]').fill('  stand-in-model ');
    await ai.locator('input[name=apiKey]').fill(' sk-secret-123 ');
    await ai.locator('input[name=model]').press('Enter');
    await expect.poll(() => message(page, 'AI review').textContent()).toBe('Saved');
    const key = ai.locator('input[name=apiKey]');
    expect(await key.inputValue()).toBe('');
    expect(await key.getAttribute('placeholder')).toBe('Configured (leave blank to keep unchanged)');
    expect(await key.getAttribute('type')).toBe('password');
    expect(await ai.locator('input[name=model]').inputValue()).toBe('stand-in-model');
    const config = await host.invoke<Record<string, unknown>>('get_deepseek_config');
    expect(config.value).toEqual({ hasApiKey: true, baseUrl: chat.base, model: 'stand-in-model', provider: 'openai_compatible' });

    // The test uses the stored values, with the trimmed key.
    await ai.getByRole('button', { name: 'Test connection' }).click();
    await expect.poll(() => message(page, 'AI review').textContent()).toBe('连接成功，API 可用');
    expect(chat.keys).toEqual(['Bearer sk-secret-123']);

    // A second save with an empty key field keeps the stored key.
    await ai.getByRole('button', { name: 'Save' }).click();
    await expect.poll(() => message(page, 'AI review').textContent()).toBe('Saved');
    expect((await host.invoke<{ hasApiKey: boolean }>('get_deepseek_config')).value!.hasApiKey).toBe(true);

    // A later visit starts afresh: the key is never filled in, the preset is recognised.
    await page.reload();
    await page.waitForSelector('aside nav a');
    await expect.poll(() => ai.locator('button[title="AI provider"]').textContent()).toBe('Custom (OpenAI-compatible)');
    expect(await ai.locator('input[name=baseUrl]').inputValue()).toBe(chat.base);
    expect(await key.inputValue()).toBe('');
    expect(await page.content()).not.toContain('sk-secret-123');
  });

  it('switches the language and colour mode at once and stores the language', async () => {
    const { page } = browser;
    await openApp(page, host, '#/settings');
    await choose(page, 'Language', '简体中文');
    await page.locator('main h1', { hasText: '设置' }).waitFor();
    expect(await page.getAttribute('html', 'lang')).toBe('zh-CN');
    expect((await host.invoke('get_language')).value).toBe('zh-CN');
    await choose(page, '语言', '跟随系统');
    await page.locator('main h1', { hasText: 'Settings' }).waitFor();
    expect((await host.invoke('get_language')).value).toBe('auto');

    await choose(page, 'Color mode', 'Dark mode');
    expect(await page.evaluate(() => document.documentElement.classList.contains('dark'))).toBe(true);
    await choose(page, 'Color mode', 'Light mode');
    expect(await page.evaluate(() => document.documentElement.classList.contains('dark'))).toBe(false);
  });

  it('exports, previews and merges a backup, and clears only after the exact word', async () => {
    const { page } = browser;
    await openApp(page, host, '#/settings');
    const data = page.locator('section', { has: page.getByRole('heading', { name: 'Data management' }) });
    const status = message(page, 'Data management');
    const target = join(files, 'backup.zip');

    // Cancelled dialogs leave no trace.
    await queueDialog(host, null);
    await data.getByRole('button', { name: 'Export data' }).click();
    await expect.poll(() => data.getByRole('button', { name: 'Export data' }).isEnabled()).toBe(true);
    await queueDialog(host, null);
    await data.getByRole('button', { name: 'Import data' }).click();
    await page.waitForTimeout(300);
    expect(await status.count()).toBe(0);
    expect(await page.getByRole('dialog').count()).toBe(0);

    const withTasks = await hasCommands(host, ['list_projects', 'create_task']);
    if (withTasks) {
      const projects = (await host.invoke<{ id: string }[]>('list_projects', { includeArchived: false })).value!;
      await host.invoke('create_task', { input: { projectId: projects[0].id, name: 'backed up', value: 'normal', score: 2 } });
    }

    await queueDialog(host, target);
    await data.getByRole('button', { name: 'Export data' }).click();
    await expect.poll(() => status.textContent()).toBe(`Exported to: ${target}`);
    expect(statSync(target).size).toBeGreaterThan(0);

    // Clearing: the confirm button waits for exactly the word.
    await data.getByRole('button', { name: 'Clear all' }).click();
    const clear = page.getByRole('dialog');
    await clear.getByText('all projects, tasks, analysis reports, and review logs').waitFor();
    expect(await clear.locator('strong').textContent()).toBe('all projects, tasks, analysis reports, and review logs');
    const word = clear.locator('input');
    expect(await word.evaluate((el) => el === document.activeElement)).toBe(true);
    expect(await word.getAttribute('placeholder')).toBe('TallyLoom');
    const confirm = clear.getByRole('button', { name: 'Clear data' });
    for (const typed of ['tallyloom', ' TallyLoom', 'TallyLoom ', '织录']) {
      await word.fill(typed);
      expect(await confirm.isDisabled(), typed).toBe(true);
    }
    // Escape empties the input and closes.
    await page.keyboard.press('Escape');
    await clear.waitFor({ state: 'detached' });
    await data.getByRole('button', { name: 'Clear all' }).click();
    expect(await word.inputValue()).toBe('');
    await word.fill('TallyLoom');
    await confirm.click();
    await expect
      .poll(() => status.textContent())
      .toBe('All data cleared and default project recreated (DeepSeek API configuration kept).');
    if (withTasks) expect((await host.invoke<unknown[]>('list_tasks')).value).toEqual([]);

    // Import: the preview counts the file, then merge brings the data back.
    await queueDialog(host, target);
    await data.getByRole('button', { name: 'Import data' }).click();
    const preview = page.getByRole('dialog');
    await preview.getByRole('heading', { name: 'Import backup' }).waitFor();
    const rows = await preview.locator('tbody tr').evaluateAll((trs) =>
      trs.map((tr) => [...tr.querySelectorAll('td')].map((td) => td.textContent)),
    );
    expect(rows.map((r) => r[0])).toEqual(['Projects', 'Tasks', 'AI analysis reports', 'Project review logs']);
    expect(rows[0][1]).toBe('1');
    if (withTasks) expect(rows[1]).toEqual(['Tasks', '1', '1']);
    await preview.getByRole('button', { name: 'Merge (recommended)' }).click();
    await preview.waitFor({ state: 'detached' });
    await expect
      .poll(() => status.textContent())
      .toMatch(
        /^Import complete: projects \+\d+\/updated \d+; tasks \+\d+\/updated \d+; reports \+0\/updated 0; logs \+0\/updated 0\.\(switch to another page and back to see the latest data\)$/,
      );
    if (withTasks) {
      expect(await status.textContent()).toContain('tasks +1/updated 0');
      expect((await host.invoke<{ name: string }[]>('list_tasks')).value!.map((t) => t.name)).toEqual(['backed up']);
    }

    // A file that is not a backup: the core's message, raw.
    await queueDialog(host, join(files, 'missing.zip'));
    await data.getByRole('button', { name: 'Import data' }).click();
    await expect.poll(() => status.getAttribute('role')).toBe('alert');
    expect(await status.textContent()).not.toBe('');
  });
});
