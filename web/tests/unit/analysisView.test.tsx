import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { AchievementBadge } from '../../src/achievements/AchievementBadge';
import { AnalysisView, type AnalysisData } from '../../src/views/AnalysisView';
import { answer, resetNative } from './fakeNative';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root;
let host: HTMLDivElement;

beforeEach(() => {
  resetNative();
  host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

const settle = () => act(async () => new Promise((r) => setTimeout(r, 0)));

function data(taskCount: number, totalScore: number, report: AnalysisData['report'] = null): AnalysisData {
  return { periodKey: 'k', tasks: [], totalScore, taskCount, byProject: [], report };
}

const text = (id: string) => host.querySelector(`[data-testid=${id}]`)?.textContent ?? null;
const tab = (name: string) => [...host.querySelectorAll('[role=tab]')].find((b) => b.textContent === name) as HTMLElement;

describe('AnalysisView', () => {
  it('shares of a day and a week follow the fetched schedule, else 480 and 2400 minutes', async () => {
    answer('get_analysis', ({ period }) => (period === 'today' ? data(2, 540) : data(3, 1350)));
    answer('vel_get_work_schedule', () => {
      throw 'vel.not_logged_in';
    });
    act(() => root.render(<AnalysisView />));
    await settle();
    expect(text('work-hours')).toBe('1d 1h（113%）');
    act(() => tab("This week's analysis").click());
    await settle();
    expect(text('work-hours')).toBe('2d 6h 30min（56%）');

    act(() => root.render(<></>));
    answer('vel_get_work_schedule', () => ({ workdays: [true, true, true, true, true, false, false], start: '09:00', end: '18:00' }));
    act(() => root.render(<AnalysisView />));
    await settle();
    expect(text('work-hours')).toBe('1d 1h（100%）');
    act(() => tab("This week's analysis").click());
    await settle();
    expect(text('work-hours')).toBe('2d 6h 30min（50%）');
  });

  it('never shows one period under another tab after a slow or failed load', async () => {
    const pending: Record<string, (v: AnalysisData) => void> = {};
    answer('get_analysis', ({ period }) => {
      if (period === 'today') return data(1, 60);
      if (period === 'week') throw '数据库错误: disk I/O error';
      return new Promise((ok) => (pending[period as string] = ok));
    });
    act(() => root.render(<AnalysisView />));
    await settle();
    expect(text('task-count')).toBe('1 items');

    // Yesterday answers late, after last week has loaded.
    act(() => tab("Yesterday's review").click());
    await settle();
    act(() => tab("Last week's review").click());
    await settle();
    await act(async () => pending.last_week(data(9, 900)));
    await settle();
    await act(async () => pending.yesterday(data(4, 240)));
    await settle();
    expect(text('task-count')).toBe('9 items');

    act(() => tab("This week's analysis").click());
    await settle();
    expect(host.querySelector('[role=alert]')!.textContent).toBe('数据库错误: disk I/O error');
    expect(host.querySelector('[data-testid=analysis-content]')).toBeNull();
  });

  it('generates, reloads, and shows a failure translated while keeping the report', async () => {
    let report: AnalysisData['report'] = null;
    answer('get_analysis', () => data(2, 120, report));
    answer('analyze_period', () => {
      if (report) throw 'ai.empty_period';
      report = { periodKey: 'k', content: '# Good day', createdAt: '2025-03-10T18:05:00+08:00' };
      return report;
    });
    act(() => root.render(<AnalysisView />));
    await settle();
    const button = () => host.querySelector('[data-testid=ai-section] button') as HTMLButtonElement;
    expect(button().textContent).toBe('Generate analysis (requires DeepSeek API configured)');
    act(() => button().click());
    await settle();
    expect(host.querySelector('[data-testid=ai-section] h1')!.textContent).toBe('Good day');
    expect(host.querySelector('[data-testid=ai-section]')!.textContent).toContain('(re-analyzing overwrites)');
    expect(button().textContent).toBe('Re-analyze (overwrite)');
    act(() => button().click());
    await settle();
    const alert = host.querySelector('[data-testid=ai-section] [role=alert]')!.textContent;
    expect(alert).toBe('No completed tasks in this period, nothing to analyze.');
    expect(host.querySelector('[data-testid=ai-section] h1')!.textContent).toBe('Good day');
  });

  it('offers no generation without completed tasks', async () => {
    answer('get_analysis', () => data(0, 0));
    act(() => root.render(<AnalysisView />));
    await settle();
    const button = host.querySelector('[data-testid=ai-section] button') as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    expect(button.textContent).toBe('No completed records in this period');
    expect(text('work-hours')).toBe('0min（0%）');
    expect(host.textContent).toContain('No completed records on this day.');
  });
});

describe('AchievementBadge', () => {
  it('shows the unlocked picture, both locked pictures, or the fallback text', () => {
    act(() => root.render(<AchievementBadge id="first_task" unlocked size={32} />));
    let imgs = host.querySelectorAll('img');
    expect(imgs).toHaveLength(1);
    expect(imgs[0].getAttribute('src')).toMatch(/^data:image\/svg\+xml/);
    expect(imgs[0].getAttribute('width')).toBe('32');

    act(() => root.render(<AchievementBadge id="first_task" unlocked={false} />));
    imgs = host.querySelectorAll('img');
    expect([...imgs].map((i) => i.className)).toEqual(['dark:hidden', 'hidden dark:block']);
    expect(imgs[0].src).not.toBe(imgs[1].src);

    act(() => root.render(<AchievementBadge id="no_such_badge" unlocked fallback="🎯" />));
    expect(host.querySelector('img')).toBeNull();
    expect(host.textContent).toBe('🎯');
    act(() => root.render(<AchievementBadge id="no_such_badge" unlocked={false} />));
    expect(host.textContent).toBe('🏆');
  });
});
