import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { hasCommands, openApp, openBrowser, startHost, type Browser, type Host } from './harness';
import { shootModes } from './screenshots';

const TASK_COMMANDS = ['list_tasks', 'create_task', 'update_task', 'delete_task', 'toggle_task_done', 'list_projects'];

const row = (scope: Locator | Page, name: string) => scope.getByTestId('task-row').filter({ hasText: name });
const rowTexts = (scope: Locator) => scope.getByTestId('task-row').allTextContents();

describe('tasks view', () => {
  let host: Host;
  let browser: Browser;
  let ready = false;
  beforeAll(async () => {
    host = await startHost('en_US.UTF-8');
    ready = await hasCommands(host, TASK_COMMANDS);
  });
  afterAll(async () => {
    await host.stop();
  });
  afterEach(async () => {
    await browser?.close();
  });

  it('adds, edits, completes, reopens and deletes tasks', async (ctx) => {
    if (!ready) ctx.skip();
    browser = await openBrowser();
    const { page } = browser;
    await openApp(page, host, '#/tasks');
    const pending = page.getByTestId('pending-section');
    const done = page.getByTestId('done-section');
    await done.getByText('Completed today（0）· Total work hours 0min').waitFor();
    await pending.getByText('No pending tasks.').waitFor();

    // A blank name keeps Save disabled and Enter does nothing.
    await page.getByRole('button', { name: 'Add task' }).click();
    const dialog = page.getByRole('dialog');
    expect(await dialog.locator('h2').textContent()).toBe('Add task');
    const name = dialog.getByPlaceholder('What did you get done today?');
    await name.fill('   ');
    expect(await dialog.getByRole('button', { name: 'Save' }).isDisabled()).toBe(true);
    await name.press('Enter');
    expect(await dialog.isVisible()).toBe(true);

    // The first accepting project is chosen; value, score and description are sent.
    expect(await dialog.getByRole('button', { name: '默认项目' }).count()).toBe(1);
    await name.fill('  Write report ');
    await dialog.getByRole('button', { name: 'Important' }).click();
    await dialog.getByRole('spinbutton').fill('3');
    await dialog.getByPlaceholder('Additional notes…').fill(' notes ');
    await dialog.getByRole('button', { name: 'Save' }).click();
    await dialog.waitFor({ state: 'detached' });
    await pending.getByText('Pending (1)').waitFor();
    expect(await rowTexts(pending)).toEqual([expect.stringMatching(/^Write report📁默认项目Important4\.5\d\d-\d\d \d\d:\d\d$/)]);
    const stored = (await host.invoke<{ name: string; description: string; score: number }[]>('list_tasks')).value!;
    expect(stored.map((t) => [t.name, t.description, t.score])).toEqual([['Write report', ' notes ', 3]]);

    // Editing keeps the fields; an empty score counts as 1.
    await row(pending, 'Write report').hover();
    await row(pending, 'Write report').getByRole('button', { name: 'Edit' }).click();
    expect(await dialog.locator('h2').textContent()).toBe('Edit task');
    expect(await name.inputValue()).toBe('Write report');
    expect(await dialog.getByRole('spinbutton').inputValue()).toBe('3');
    await name.fill('Write the report');
    await dialog.getByRole('spinbutton').fill('');
    await dialog.getByRole('button', { name: 'Save' }).click();
    await dialog.waitFor({ state: 'detached' });
    await row(pending, 'Write the report').getByText('1.5').waitFor();

    // Enter in a one-line field submits.
    await page.getByRole('button', { name: 'Add task' }).click();
    await name.fill('Second');
    await dialog.getByRole('spinbutton').fill('0');
    await name.press('Enter');
    await dialog.waitFor({ state: 'detached' });
    await pending.getByText('Pending (2)').waitFor();
    expect(await row(pending, 'Second').textContent()).toMatch(/^Second📁默认项目Normal1\d/);

    // Completing moves the task to the done list with its work time.
    await row(pending, 'Write the report').getByRole('button', { name: 'Mark as done' }).click();
    await done.getByText('Completed today（1）· Total work hours 2min').waitFor();
    await pending.getByText('Pending (1)').waitFor();
    await page.getByRole('button', { name: "Today's tasks" }).click();
    await page.getByRole('option', { name: "This week's tasks" }).click();
    await done.getByText('Completed this week（1）· Total work hours 2min').waitFor();

    // Reopening sets it back to pending.
    await row(done, 'Write the report').getByRole('button', { name: 'Undo completion' }).click();
    await pending.getByText('Pending (2)').waitFor();
    await done.getByText('No completed records in this period yet.').waitFor();

    // Deleting asks first.
    await row(pending, 'Second').hover();
    await row(pending, 'Second').getByRole('button', { name: 'Delete' }).click();
    const confirm = page.getByRole('dialog');
    await confirm.getByText('Delete task "Second"? This cannot be undone.').waitFor();
    await confirm.getByRole('button', { name: 'Delete' }).click();
    await pending.getByText('Pending (1)').waitFor();
    expect(await row(pending, 'Second').count()).toBe(0);

    // A fractional score is refused by the core; the dialog stays open with the text.
    await page.getByRole('button', { name: 'Add task' }).click();
    await name.fill('Fraction');
    await dialog.getByRole('spinbutton').fill('2.5');
    await dialog.getByRole('button', { name: 'Save' }).click();
    await dialog.locator('p.text-destructive').waitFor();
    expect(await dialog.isVisible()).toBe(true);
    const shown = await dialog.locator('p.text-destructive').textContent();
    expect(await page.getByRole('alert').textContent()).toBe(shown);
    await dialog.getByRole('button', { name: 'Cancel' }).click();
    await dialog.waitFor({ state: 'detached' });
    expect(await page.getByRole('alert').textContent()).toBe(shown);

    await row(pending, 'Write the report').getByRole('button', { name: 'Mark as done' }).click();
    await done.getByText('Completed this week（1）· Total work hours 2min').waitFor();
    const projects = (await host.invoke<{ id: string }[]>('list_projects', { includeArchived: false })).value!;
    for (const [n, v, score] of [['Plan the week', 'critical', 4], ['Tidy the inbox', 'normal', 1]] as const) {
      await host.invoke('create_task', { input: { projectId: projects[0].id, name: n, value: v, score } });
    }
    await shootModes(page, host, 'tasks', (p) => p.getByTestId('pending-section').getByTestId('task-row').nth(1).waitFor());
    await shootModes(page, host, 'task-dialog', async (p) => {
      await p.getByTestId('pending-section').getByTestId('task-row').first().waitFor();
      await p.getByTestId('pending-section').getByTestId('task-row').first().hover();
      await p.getByTestId('task-row').first().getByRole('button').nth(1).click();
      await p.getByRole('dialog').waitFor();
    });
  });

  it('hides pending tasks of archived projects and shows the core\'s refusal', async (ctx) => {
    if (!ready) ctx.skip();
    const project = (await host.invoke<{ id: string }>('create_project', { input: { name: 'Old', icon: '🗄️', description: '' } })).value!;
    const add = async (name: string) =>
      (await host.invoke<{ id: string }>('create_task', { input: { projectId: project.id, name, value: 'critical', score: 2 } }))
        .value!;
    await add('legacy');
    const shipped = await add('shipped');
    await host.invoke('toggle_task_done', { id: shipped.id, done: true });
    expect((await host.invoke('archive_project', { id: project.id })).ok).toBe(true);

    browser = await openBrowser();
    const { page } = browser;
    await openApp(page, host, '#/tasks');
    const done = page.getByTestId('done-section');
    await row(done, 'shipped').waitFor();
    expect(await row(page.getByTestId('pending-section'), 'legacy').count()).toBe(0);
    expect(await row(done, 'shipped').textContent()).toContain('Old');
    await row(done, 'shipped').getByRole('button', { name: 'Undo completion' }).click();
    expect(await page.getByRole('alert').textContent()).toBe('项目已归档，无法修改其任务');

    // With no project accepting tasks, adding is disabled and explained.
    const projects = (await host.invoke<{ id: string }[]>('list_projects', { includeArchived: false })).value!;
    for (const p of projects) await host.invoke('archive_project', { id: p.id });
    await page.reload();
    const addButton = page.getByRole('button', { name: 'Add task' });
    await page.getByText('No in-progress or launched projects.', { exact: false }).waitFor();
    expect(await addButton.isDisabled()).toBe(true);
    expect(await addButton.getAttribute('title')).toBe('Create or reactivate an in-progress or launched project first');
    await page.getByText('No pending tasks.').waitFor();
    for (const p of projects) await host.invoke('reactivate_project', { id: p.id });
  });

  it('speaks Chinese', async (ctx) => {
    if (!ready) ctx.skip();
    await host.invoke('set_language', { lang: 'zh-CN' });
    browser = await openBrowser({ locale: 'zh-CN' });
    const { page } = browser;
    await openApp(page, host, '#/tasks');
    expect(await page.locator('main h1').textContent()).toBe('任务');
    await page.getByRole('button', { name: '本日任务' }).click();
    await page.getByRole('option', { name: '本周任务' }).click();
    await page.getByTestId('done-section').getByText(/^本周已完成（\d+）· 累计工时 /).waitFor();
    await page.getByRole('button', { name: '本周任务' }).click();
    await page.getByRole('option', { name: '本日任务' }).click();
    await page.getByTestId('done-section').getByText(/^今日已完成（\d+）· 累计工时 /).waitFor();

    await page.getByRole('button', { name: '添加任务' }).click();
    const dialog = page.getByRole('dialog');
    expect(await dialog.locator('span.text-sm.font-medium').allTextContents()).toEqual([
      '任务名称',
      '所属项目',
      '任务价值',
      '任务分数（投入时间的主观估算）',
      '任务描述（可选）',
    ]);
    await dialog.getByPlaceholder('今天完成了什么？').fill('中文任务');
    await dialog.getByRole('button', { name: '关键' }).click();
    await dialog.getByRole('button', { name: '保存' }).click();
    await dialog.waitFor({ state: 'detached' });
    expect(await row(page.getByTestId('pending-section'), '中文任务').textContent()).toContain('关键2');
    await host.invoke('set_language', { lang: 'auto' });
  });
});
