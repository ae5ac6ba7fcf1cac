import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { hasCommands, openApp, openBrowser, startHost, type Browser, type Host } from './harness';
import { shootModes } from './screenshots';

const DETAIL_COMMANDS = ['get_project_detail', 'create_project', 'create_task', 'toggle_task_done', 'set_core_project'];

interface Rec {
  id: string;
}

describe('project detail view', () => {
  let host: Host;
  let browser: Browser;
  let ready = false;
  beforeAll(async () => {
    host = await startHost('en_US.UTF-8');
    ready = await hasCommands(host, DETAIL_COMMANDS);
  });
  afterAll(async () => {
    await host.stop();
  });
  afterEach(async () => {
    await browser?.close();
  });

  const value = async <T>(cmd: string, args: Record<string, unknown>) => {
    const r = await host.invoke<T>(cmd, args);
    if (!r.ok) throw new Error(`${cmd}: ${r.error}`);
    return r.value as T;
  };
  const project = (name: string, description = '') =>
    value<Rec>('create_project', { input: { name, icon: '🧭', description } });
  const task = (projectId: string, name: string, v: string, score: number) =>
    value<Rec>('create_task', { input: { projectId, name, value: v, score } });
  const row = (page: Page, section: string, name: string) =>
    page.getByTestId(section).getByTestId('task-row').filter({ hasText: name });
  const alert = (page: Page) => page.getByRole('alert');

  it('works on tasks and shows the day timeline', async (ctx) => {
    if (!ready) ctx.skip();
    const atlas = await project('Atlas', 'Map things');
    for (const [name, v, score] of [['a', 'normal', 2], ['b', 'normal', 3], ['c', 'important', 3]] as const) {
      const t = await task(atlas.id, name, v, score);
      await value('toggle_task_done', { id: t.id, done: true });
    }
    await task(atlas.id, 'open', 'normal', 1);

    browser = await openBrowser();
    const { page } = browser;
    await openApp(page, host, `#/projects/${atlas.id}`);
    expect(await page.locator('main h1').textContent()).toBe('Atlas');
    await page.getByText('Map things').waitFor();
    expect(await page.locator('main header').textContent()).toContain('Total score 9.5');
    await page.getByText('Pending tasks (1)').waitFor();
    const group = page.getByTestId('day-group');
    expect(await group.count()).toBe(1);
    const today = await page.evaluate(() => {
      const d = new Date();
      return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
    });
    expect(await group.locator('div').first().textContent()).toBe(`${today}3 items · 9.5 pts`);

    // A new task goes to this project.
    await page.getByRole('button', { name: 'Add task' }).click();
    const dialog = page.getByRole('dialog');
    expect(await dialog.locator('h2').textContent()).toBe('Add a task to "Atlas"');
    expect(await dialog.getByRole('button', { name: 'Atlas' }).count()).toBe(1);
    await dialog.getByPlaceholder('What did you get done today?').fill('fresh');
    await dialog.getByRole('button', { name: 'Save' }).click();
    await dialog.waitFor({ state: 'detached' });
    await page.getByText('Pending tasks (2)').waitFor();

    // Done box in both directions.
    await row(page, 'pending-section', 'open').getByRole('button', { name: 'Mark as done' }).click();
    await group.getByText('4 items · 10.5 pts').waitFor();
    await row(page, 'timeline-section', 'open').getByRole('button', { name: 'Undo completion' }).click();
    await group.getByText('3 items · 9.5 pts').waitFor();

    // Edit keeps the dialog for a failed save and shows the core's text in it.
    await row(page, 'pending-section', 'fresh').hover();
    await row(page, 'pending-section', 'fresh').getByRole('button', { name: 'Edit' }).click();
    expect(await dialog.locator('h2').textContent()).toBe('Edit task');
    await dialog.getByRole('spinbutton').fill('1.5');
    await dialog.getByRole('button', { name: 'Save' }).click();
    await dialog.locator('p.text-destructive').waitFor();
    await dialog.getByRole('spinbutton').fill('2');
    await dialog.getByRole('button', { name: 'Save' }).click();
    await dialog.waitFor({ state: 'detached' });
    expect(await alert(page).count()).toBe(0);

    // Deleting a task asks first.
    await row(page, 'pending-section', 'fresh').getByRole('button', { name: 'Delete' }).click();
    await page.getByRole('dialog').getByText('Delete task "fresh"? This cannot be undone.').waitFor();
    await page.getByRole('dialog').getByRole('button', { name: 'Delete' }).click();
    await page.getByText('Pending tasks (1)').waitFor();

    await shootModes(page, host, 'project-detail', (p) => p.getByTestId('day-group').first().waitFor());
  });

  it('runs the life cycle and shows refusals in the banner', async (ctx) => {
    if (!ready) ctx.skip();
    const vega = await project('Vega');
    await task(vega.id, 'keep', 'normal', 1);
    browser = await openBrowser();
    const { page } = browser;
    await openApp(page, host, `#/projects/${vega.id}`);
    await page.locator('main h1', { hasText: 'Vega' }).waitFor();
    const button = (name: string) => page.locator('main header').getByRole('button', { name, exact: true });

    // Core mark on and off, and refused while another project is core.
    await button('Mark as core project').click();
    await page.locator('main header').getByText('Core', { exact: true }).waitFor();
    expect(await button('Remove core mark').getAttribute('title')).toBe('Remove core mark');
    await button('Remove core mark').click();
    await button('Mark as core project').waitFor();
    const other = await project('Other');
    await value('set_core_project', { id: other.id, core: true });
    await button('Mark as core project').click();
    expect(await alert(page).textContent()).toBe('已存在核心项目「Other」，请先取消该项目的核心标记');
    await value('set_core_project', { id: other.id, core: false });

    // Launch with a date, change it, go back to in progress.
    await button('Mark as launched').click();
    let dialog = page.getByRole('dialog');
    await dialog.getByRole('textbox').fill('2026-01-15');
    await dialog.getByRole('button', { name: 'Confirm' }).click();
    await dialog.waitFor({ state: 'detached' });
    await page.locator('main header').getByText('Launched').waitFor();
    expect(await alert(page).count()).toBe(0);
    await button('Edit launch date').click();
    expect(await dialog.getByRole('textbox').inputValue()).toBe('2026-01-15');
    await dialog.getByRole('textbox').fill('2026-01-16');
    await dialog.getByRole('button', { name: 'Confirm' }).click();
    await dialog.waitFor({ state: 'detached' });
    const stored = await value<{ project: { launchedAt: string } }>('get_project_detail', { id: vega.id });
    expect(stored.project.launchedAt).toBe('2026-01-16');
    await button('Back to in progress').click();
    await button('Mark as launched').waitFor();
    expect(await button('Edit launch date').count()).toBe(0);

    // Archive: only reactivation is left; the core refuses task changes.
    await button('Archive').click();
    dialog = page.getByRole('dialog');
    await dialog.getByText('Archiving "Vega" moves it to the archived section', { exact: false }).waitFor();
    await dialog.getByRole('button', { name: 'Archive' }).click();
    await button('Reactivate').waitFor();
    expect(await page.locator('main header').getByRole('button').allTextContents()).toEqual(['Reactivate']);
    expect(await page.getByRole('button', { name: 'Add task' }).count()).toBe(0);
    expect(await row(page, 'pending-section', 'keep').getByRole('button', { name: 'Mark as done' }).isDisabled()).toBe(true);
    await row(page, 'pending-section', 'keep').getByRole('button', { name: 'Delete' }).click();
    await page.getByRole('dialog').getByRole('button', { name: 'Delete' }).click();
    await page.getByRole('dialog').waitFor({ state: 'detached' });
    expect(await alert(page).textContent()).toBe('项目已归档，无法修改其任务');
    await button('Reactivate').click();
    await button('Archive').waitFor();
    expect(await alert(page).count()).toBe(0);

    // A project with tasks is not deleted; an empty one is, and the page goes back.
    await button('Delete project').click();
    await page.getByRole('dialog').getByRole('button', { name: 'Delete' }).click();
    await alert(page).waitFor();
    expect(await page.locator('main h1').textContent()).toBe('Vega');
    await page.evaluate((id) => (location.hash = `#/projects/${id}`), other.id);
    await page.locator('main h1', { hasText: 'Other' }).waitFor();
    await page.getByText('No pending tasks').waitFor();
    await button('Delete project').click();
    await page.getByRole('dialog').getByText('Delete project "Other"? Only projects without any tasks can be deleted.', { exact: false }).waitFor();
    await page.getByRole('dialog').getByRole('button', { name: 'Delete' }).click();
    await page.waitForFunction(() => location.hash === '#/projects');

    // A project that does not exist shows only the core's text.
    await page.evaluate((id) => (location.hash = `#/projects/${id}`), other.id);
    await page.locator('main').getByText('项目不存在').waitFor();
    expect(await page.getByRole('button', { name: 'Back to projects' }).count()).toBe(0);
  });

  it('writes, lists and shows reviews safely', async (ctx) => {
    if (!ready) ctx.skip();
    const p = await project('Review me');
    browser = await openBrowser();
    const { page } = browser;

    // The review commands answer from a script here; everything else reaches the core.
    const logs: { logDate: string; filePath: string; createdAt: string }[] = [{ logDate: '2026-01-02', filePath: 'x', createdAt: '' }];
    const texts: Record<string, string> = {
      '2026-01-02': '## Older\n\nplain',
    };
    const analyzeAnswers: unknown[] = [
      { ok: false, error: 'ai.ai_not_configured' },
      { ok: false, error: 'ai.request: connection refused' },
    ];
    const remote: string[] = [];
    page.on('request', (r) => {
      if (r.url().includes('example.org')) remote.push(r.url());
    });
    await page.route('**/invoke', async (route) => {
      const { cmd, args } = JSON.parse(route.request().postData() ?? '{}');
      const reply = (body: unknown) => route.fulfill({ contentType: 'application/json', body: JSON.stringify(body) });
      if (cmd === 'list_project_logs') return reply({ ok: true, value: [...logs] });
      if (cmd === 'get_project_log') return reply({ ok: true, value: texts[args.logDate] });
      if (cmd === 'analyze_project') {
        const next = analyzeAnswers.shift();
        if (next) return reply(next);
        const content =
          '# Review\n\n**Well done.** See [docs](https://example.org/docs) and ![chart](https://example.org/c.png)\n\n<script>window.hacked=1</script>\n\n| a | b |\n|---|---|\n| 1 | 2 |';
        texts['2026-01-03'] = content;
        logs.unshift({ logDate: '2026-01-03', filePath: 'y', createdAt: '' });
        return reply({ ok: true, value: { projectId: args.projectId, logDate: '2026-01-03', content, createdAt: '' } });
      }
      return route.continue();
    });
    await openApp(page, host, `#/projects/${p.id}`);
    const review = page.getByTestId('review-section');
    await review.getByRole('button', { name: '2026-01-02' }).click();
    await review.getByText('Review log 2026-01-02 · generated on 2026-01-02').waitFor();
    expect(await review.getByTestId('review-text').locator('h2').textContent()).toBe('Older');

    const generate = review.getByRole('button', { name: "Generate / overwrite today's review" });
    await generate.click();
    await alert(page).getByText('No AI interface configured: enable TallyLoom Official AI', { exact: false }).waitFor();
    await generate.click();
    await alert(page).getByText('ai.request: connection refused').waitFor();
    await generate.click();
    await review.getByText('Review log 2026-01-03 · generated on 2026-01-03').waitFor();
    expect(await alert(page).count()).toBe(0);
    expect(await review.getByRole('button', { name: /^2026-01-0\d$/ }).allTextContents()).toEqual(['2026-01-03', '2026-01-02']);
    const text = review.getByTestId('review-text');
    expect(await text.locator('h1').textContent()).toBe('Review');
    expect(await text.locator('td').allTextContents()).toEqual(['1', '2']);
    expect(await text.textContent()).toContain('<script>window.hacked=1</script>');
    expect(await page.evaluate(() => (window as { hacked?: number }).hacked)).toBeUndefined();
    expect(await text.locator('img').count()).toBe(0);

    // The link goes to the desktop's browser, not into the window.
    await text.getByRole('link', { name: 'docs' }).click();
    await page.waitForTimeout(200);
    expect(await page.evaluate(() => location.hash)).toBe(`#/projects/${p.id}`);
    const opened = await fetch(host.url + '/test/opened').then((r) => r.json());
    expect(opened).toContain('https://example.org/docs');
    expect(remote).toEqual([]);

    await shootModes(page, host, 'project-review', async (pg) => {
      await pg.getByTestId('review-section').getByRole('button', { name: '2026-01-03' }).click();
      await pg.getByTestId('review-text').locator('table').waitFor();
    });
  });
});
