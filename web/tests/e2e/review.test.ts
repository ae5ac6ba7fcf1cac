import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { openApp, openBrowser, startHost, type Host } from './harness';
import { shootModes } from './screenshots';
import { makeZip } from './zip';

// The analysis and achievements views over data brought in as a backup file.

const pad = (n: number) => String(Math.abs(n)).padStart(2, '0');

/** A local time stamp `daysAgo` days before now at hh:mm, with its numeric offset. */
function stamp(daysAgo: number, hh: number, mm: number): string {
  const d = new Date();
  d.setDate(d.getDate() - daysAgo);
  d.setHours(hh, mm, 0, 0);
  const off = -d.getTimezoneOffset();
  const sign = off >= 0 ? '+' : '-';
  return (
    `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())}T${pad(hh)}:${pad(mm)}:00` +
    `${sign}${pad(Math.trunc(off / 60))}:${pad(off % 60)}`
  );
}

const dateOf = (ts: string) => ts.slice(0, 10);

function project(id: string, name: string, icon: string, sort: number, extra: Record<string, unknown> = {}) {
  const created = stamp(30, 9, 0);
  return {
    id, name, icon, description: '', priority: 50, status: 'active', is_default: 0, sort_order: sort, is_core: 0,
    created_at: created, updated_at: created, launched_at: null, archived_at: null, archived_from_status: null,
    ...extra,
  };
}

function task(id: string, projectId: string, name: string, value: string, score: number, completed: string | null) {
  const created = stamp(20, 8, 0);
  return {
    id, project_id: projectId, name, description: '', value, score, status: completed ? 'done' : 'pending',
    created_at: created, updated_at: completed ?? created, completed_at: completed,
  };
}

const today = (hh: number, mm: number) => stamp(0, hh, mm);
const LAUNCHED = stamp(2, 10, 0);

const backup = {
  version: 1,
  exportedAt: today(0, 0),
  projects: [
    project('p-app', 'TallyLoom app', '💻', 1),
    project('p-garden', 'Garden journal', '🌱', 2, {
      status: 'live',
      launched_at: LAUNCHED,
      description: 'Weekly notes on what grows and what does not.',
    }),
  ],
  tasks: [
    task('t1', 'p-app', 'Write the period query', 'important', 120, today(0, 5)),
    task('t2', 'p-garden', 'Plant tomatoes', 'normal', 45, today(0, 10)),
    task('t3', 'p-app', 'Fix the chart colours', 'critical', 300, today(0, 20)),
    task('t4', 'p-garden', 'Last week’s seed order', 'normal', 30, stamp(7, 12, 0)),
    task('t5', 'p-app', 'Still to do', 'normal', 200, null),
  ],
  settings: [],
  analysisReports: [
    { type: 'today', period_key: dateOf(today(0, 0)), content: '## Summary\n\n- **Three** tasks done', created_at: today(0, 30) },
  ],
  aiLogs: [],
};

interface Analysis {
  taskCount: number;
  tasks: { name: string }[];
  byProject: { projectName: string }[];
}

const texts = (page: Page, selector: string) => page.locator(selector).allTextContents();

describe('analysis and achievements views', () => {
  let host: Host;
  let files: string;
  beforeAll(async () => {
    host = await startHost('en_US.UTF-8');
    files = mkdtempSync(join(tmpdir(), 'tally-review-'));
    const file = join(files, 'backup.zip');
    writeFileSync(file, makeZip({ 'data.json': JSON.stringify(backup) }));
    const imported = await host.invoke('import_data', { path: file, mode: 'replace' });
    expect(imported.error).toBeUndefined();
  });
  afterAll(async () => {
    await host.stop();
    rmSync(files, { recursive: true, force: true });
  });

  it('shows each period with its own figures, tasks, chart and report', async () => {
    const browser = await openBrowser();
    const { page } = browser;
    try {
      await openApp(page, host, '#/analysis');
      const day = (await host.invoke<Analysis>('get_analysis', { period: 'today' })).value!;
      const week = (await host.invoke<Analysis>('get_analysis', { period: 'week' })).value!;
      const lastWeek = (await host.invoke<Analysis>('get_analysis', { period: 'last_week' })).value!;
      expect(day.taskCount).toBe(3);

      await page.getByTestId('analysis-content').waitFor();
      expect(await page.getByTestId('task-count').textContent()).toBe('3 items');
      expect(await texts(page, '[data-testid=task-row] > span:first-child')).toEqual(day.tasks.map((t) => t.name));
      expect(await page.getByTestId('by-project').count()).toBe(0);
      const ai = page.getByTestId('ai-section');
      expect(await ai.locator('h2').nth(1).textContent()).toBe('Summary');
      expect(await ai.textContent()).toContain('(re-analyzing overwrites)');
      expect(await ai.getByRole('button').textContent()).toBe('Re-analyze (overwrite)');

      await page.getByRole('tab', { name: "This week's analysis" }).click();
      await page.getByTestId('by-project').waitFor();
      expect(await page.getByTestId('task-count').textContent()).toBe(`${week.taskCount} items`);
      expect(await texts(page, '[data-testid=project-share] > span:nth-child(2)')).toEqual(
        week.byProject.map((p) => p.projectName),
      );
      expect(await page.locator('[data-testid=by-project] .recharts-bar-rectangle').count()).toBe(week.byProject.length);
      expect(await page.locator('main').textContent()).toContain('Completion records');
      expect(await ai.getByRole('button').textContent()).toBe('Generate analysis (requires DeepSeek API configured)');

      await page.getByRole('tab', { name: "Last week's review" }).click();
      await page.waitForFunction(
        (n) => document.querySelector('[data-testid=task-count]')?.textContent === `${n} items`,
        lastWeek.taskCount,
      );
      expect(await texts(page, '[data-testid=task-row] > span:first-child')).toEqual(lastWeek.tasks.map((t) => t.name));
      expect(await ai.textContent()).not.toContain('(re-analyzing overwrites)');
      await shootModes(page, host, 'analysis-last-week', (p) => p.getByTestId('analysis-content').waitFor());
    } finally {
      await browser.close();
    }
  });

  it('lists unlocked and locked achievements with their pictures in light and dark mode', async () => {
    const browser = await openBrowser();
    const { page } = browser;
    try {
      await openApp(page, host, '#/achievements');
      const card = (id: string) => page.locator(`[data-testid=achievement][data-id=${id}]`);
      for (const theme of ['light', 'dark'] as const) {
        await page.evaluate((t) => localStorage.setItem('tallyloom-theme', t), theme);
        await page.reload();
        await card('first_task').waitFor();
        expect(await page.getByTestId('achievement').count()).toBe(27);
        const unlocked = await page.locator('[data-testid=achievement][data-unlocked=true]').count();
        expect(await page.getByTestId('unlocked-count').textContent()).toBe(`${unlocked} / 27 unlocked`);

        expect(await card('first_task').getAttribute('data-unlocked')).toBe('true');
        expect(await card('first_task').textContent()).toContain(`unlocked ${dateOf(today(0, 0))}`);
        const shown = card('first_task').locator('img:visible');
        expect(await shown.count()).toBe(1);
        const unlockedPicture = await shown.getAttribute('src');

        const locked = card('thousand_tasks');
        expect(await locked.getAttribute('data-unlocked')).toBe('false');
        expect(await locked.textContent()).toContain('4 / 1000 total');
        expect(await locked.locator('img').count()).toBe(2);
        const visible = locked.locator('img:visible');
        expect(await visible.count()).toBe(1);
        const lockedSrc = decodeURIComponent((await visible.getAttribute('src'))!);
        // The locked-dark outline is a light grey, the locked-light one darker.
        expect(lockedSrc).toContain(theme === 'dark' ? '#A1A8AA' : '#74797A');
        expect(unlockedPicture).not.toBe(await visible.getAttribute('src'));
      }

      const live = page.getByTestId('live-project');
      await live.first().waitFor();
      expect(await live.count()).toBe(1);
      expect(await live.textContent()).toContain(`launched ${dateOf(LAUNCHED)} · live for 2 days`);
      await shootModes(page, host, 'achievements', (p) => p.getByTestId('achievement').first().waitFor());
      await live.click();
      await page.waitForFunction(() => location.hash === '#/projects/p-garden');
    } finally {
      await browser.close();
    }
  });

  it('a completion unlocks an achievement: a notice with its badge, then the unlock date in the view', async () => {
    const browser = await openBrowser();
    const { page } = browser;
    try {
      await openApp(page, host, '#/achievements');
      const card = page.locator('[data-testid=achievement][data-id=day_960]');
      await card.waitFor();
      expect(await card.getAttribute('data-unlocked')).toBe('false');
      expect(await card.textContent()).toContain('best day 825 / 960 pts');

      // 825 points today plus 200 pass the 960 of a marathon day.
      const done = await host.invoke('toggle_task_done', { id: 't5', done: true });
      expect(done.error).toBeUndefined();
      const notice = page.locator('[role=status]', { hasText: 'Marathon Day' });
      await notice.waitFor();
      const badge = notice.locator('img');
      expect(await badge.getAttribute('width')).toBe('32');
      expect(decodeURIComponent((await badge.getAttribute('src'))!)).toContain('#233E42');

      // The open view does not refresh; entering it again shows the unlock.
      await notice.click();
      await page.reload();
      await page.locator('[data-testid=achievement][data-id=day_960][data-unlocked=true]').waitFor();
      expect(await card.textContent()).toContain(`unlocked ${dateOf(today(0, 0))}`);
    } finally {
      await browser.close();
    }
  });
});
