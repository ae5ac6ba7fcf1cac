import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { hasCommands, openApp, openBrowser, startHost, type Browser, type Host } from './harness';

const heading = (b: Browser) => b.page.locator('main h1').textContent();
const activeNav = (b: Browser) => b.page.locator('aside nav a[aria-current=page]').textContent();
const hash = (b: Browser) => b.page.evaluate(() => location.hash);

describe('frame in English', () => {
  let host: Host;
  let browser: Browser;
  beforeAll(async () => {
    host = await startHost('en_US.UTF-8');
  });
  afterAll(async () => {
    await host.stop();
  });
  afterEach(async () => {
    await browser?.close();
  });

  it('routes every navigation entry and redirects / to /tasks without a history entry', async () => {
    browser = await openBrowser();
    await openApp(browser.page, host, '#/analysis');
    expect(await heading(browser)).toBe('Analysis');
    await browser.page.evaluate(() => (location.hash = '#/'));
    await browser.page.waitForFunction(() => location.hash === '#/tasks');
    expect(await heading(browser)).toBe('Tasks');
    await browser.page.goBack();
    await browser.page.waitForFunction(() => location.hash === '#/analysis');

    const entries: [string, string, string][] = [
      ['Tasks', '#/tasks', 'Tasks'],
      ['Projects', '#/projects', 'Projects'],
      ['Analysis', '#/analysis', 'Analysis'],
      ['Achievements', '#/achievements', 'Achievements'],
      ['Settings', '#/settings', 'Settings'],
    ];
    for (const [label, path, title] of entries) {
      await browser.page.locator('aside nav a', { hasText: label }).click();
      await browser.page.waitForFunction((p) => location.hash === p, path);
      expect(await heading(browser)).toBe(title);
      expect(await activeNav(browser)).toBe(label);
    }

    // A project's detail page keeps the Projects entry active.
    await browser.page.evaluate(() => (location.hash = '#/projects/some-id'));
    await browser.page.waitForFunction(() => location.hash === '#/projects/some-id');
    expect(await activeNav(browser)).toBe('Projects');
    // An unknown path leaves the main area empty.
    await browser.page.evaluate(() => (location.hash = '#/nowhere'));
    await browser.page.waitForFunction(() => document.querySelector('main')!.childElementCount === 0);
    expect(await hash(browser)).toBe('#/nowhere');
  });

  it('follows the system language', async () => {
    browser = await openBrowser({ locale: 'en-US' });
    await openApp(browser.page, host);
    expect(await browser.page.getAttribute('html', 'lang')).toBe('en');
    expect(await browser.page.locator('aside').textContent()).toContain('TallyLoom · Record what you\'ve done');
  });

  it('shows one notice per unlocked achievement, at most three, each for five seconds', async () => {
    browser = await openBrowser();
    await openApp(browser.page, host, '#/tasks');
    const notices = browser.page.locator('[role=status]');
    await host.emit('achievements://unlocked', []);
    await host.emit(
      'achievements://unlocked',
      ['first_task', 'ten_tasks', 'one_hour', 'first_critical'].map((id) => ({ id, icon: '🚀', category: 'start' })),
    );
    await notices.nth(2).waitFor();
    expect(await notices.count()).toBe(3);
    expect(await notices.allTextContents()).toEqual([
      expect.stringContaining('Warming Up'),
      expect.stringContaining('One Hour'),
      expect.stringContaining('Critical Hit'),
    ]);
    expect(await notices.first().textContent()).toContain('Achievement unlocked');

    // The close button removes a notice without navigating; a click on one opens the achievements.
    await notices.first().getByRole('button', { name: 'Dismiss' }).click();
    expect(await notices.count()).toBe(2);
    expect(await hash(browser)).toBe('#/tasks');
    await notices.first().click();
    await browser.page.waitForFunction(() => location.hash === '#/achievements');
    expect(await notices.count()).toBe(1);
    // The last one leaves by itself.
    await notices.first().waitFor({ state: 'detached', timeout: 7000 });
  });

  it('announces a real unlock from the core', async (ctx) => {
    if (!(await hasCommands(host, ['list_projects', 'create_task', 'toggle_task_done', 'get_system_achievements']))) {
      ctx.skip();
    }
    browser = await openBrowser();
    await openApp(browser.page, host);
    const projects = (await host.invoke<{ id: string }[]>('list_projects', { includeArchived: false })).value!;
    const task = await host.invoke<{ id: string }>('create_task', {
      input: { projectId: projects[0].id, name: 'first', value: 'normal', score: 1 },
    });
    await host.invoke('toggle_task_done', { id: task.value!.id, done: true });
    const notice = browser.page.locator('[role=status]').first();
    await notice.waitFor();
    expect(await notice.textContent()).toContain('First Step');
  });

  it('shows the sign-in overlay from the sign-in events', async () => {
    browser = await openBrowser();
    await openApp(browser.page, host);
    await host.emit('vel://signin-state', { phase: 'start' });
    await browser.page.getByRole('dialog').getByText('Signing in…').waitFor();
    await host.emit('vel://signin-state', { phase: 'fail', error: 'transfer token expired' });
    await browser.page.getByText('Sign-in from the website failed. Please try again.').waitFor();
    expect(await browser.page.getByText('transfer token expired').count()).toBe(1);
    await browser.page.getByRole('button', { name: 'Dismiss' }).click();
    await browser.page.getByText('Sign-in from the website failed.', { exact: false }).waitFor({ state: 'detached' });
  });
});

describe('frame in Chinese', () => {
  let host: Host;
  let browser: Browser;
  beforeAll(async () => {
    host = await startHost('zh_CN.UTF-8');
  });
  afterAll(async () => {
    await browser?.close();
    await host.stop();
  });

  it('follows a Chinese system and keeps a stored choice over it', async () => {
    browser = await openBrowser({ locale: 'zh-CN' });
    await openApp(browser.page, host);
    expect(await browser.page.getAttribute('html', 'lang')).toBe('zh-CN');
    expect(await browser.page.locator('aside nav').textContent()).toBe('任务项目分析成就设置');
    expect(await heading(browser)).toBe('任务');

    if (await hasCommands(host, ['set_language'])) {
      await host.invoke('set_language', { lang: 'en' });
      await browser.page.reload();
      await browser.page.waitForSelector('aside nav a');
      expect(await browser.page.getAttribute('html', 'lang')).toBe('en');
      expect(await heading(browser)).toBe('Tasks');
    }
  });
});

describe('colour mode', () => {
  let host: Host;
  let browser: Browser;
  beforeAll(async () => {
    host = await startHost();
  });
  afterAll(async () => {
    await host.stop();
  });
  afterEach(async () => {
    await browser?.close();
  });

  const isDark = (b: Browser) => b.page.evaluate(() => document.documentElement.classList.contains('dark'));
  const stored = (b: Browser) => b.page.evaluate(() => localStorage.getItem('tallyloom-theme'));

  it('starts from a dark system preference and keeps it after the system turns light', async () => {
    browser = await openBrowser({ colorScheme: 'dark' });
    await openApp(browser.page, host);
    expect(await isDark(browser)).toBe(true);
    expect(await stored(browser)).toBe('dark');
    await browser.page.emulateMedia({ colorScheme: 'light' });
    await browser.page.reload();
    await browser.page.waitForSelector('aside nav a');
    expect(await isDark(browser)).toBe(true);
  });

  it('applies the stored mode over the system preference', async () => {
    browser = await openBrowser({ colorScheme: 'light' });
    await openApp(browser.page, host);
    expect(await isDark(browser)).toBe(false);
    expect(await stored(browser)).toBe('light');
    await browser.page.evaluate(() => localStorage.setItem('tallyloom-theme', 'dark'));
    await browser.page.reload();
    await browser.page.waitForSelector('aside nav a');
    expect(await isDark(browser)).toBe(true);
    const background = await browser.page.evaluate(() => getComputedStyle(document.body).backgroundColor);
    expect(background).not.toBe('rgb(255, 255, 255)');
  });
});
