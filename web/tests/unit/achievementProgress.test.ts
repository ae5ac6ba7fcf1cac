import { describe, expect, it } from 'vitest';
import {
  daysLiveText,
  formatProgressValue,
  progressPercent,
  progressText,
  type AchievementView,
} from '../../src/achievements/progress';
import { translator } from '../../src/i18n/translate';

describe('formatProgressValue', () => {
  const cases: [string, number, string][] = [
    ['hours', 0, '0.0'],
    ['hours', 0.25, '0.3'],
    ['hours', 2.45, '2.5'],
    ['hours', 9.9, '9.9'],
    ['hours', 9.96, '9.9'],
    ['hours', 10, '10'],
    ['hours', 10.4, '10'],
    ['hours', 12.5, '13'],
    ['hours', 99.6, '100'],
    ['score', 480, '480'],
    ['score', 479.5, '479.5'],
    ['score', 0, '0'],
    ['count', 7, '7'],
    ['count', 2.5, '3'],
    ['days', 4.4, '4'],
    ['reviews', 1, '1'],
  ];
  it.each(cases)('%s %s', (kind, v, text) => expect(formatProgressValue(kind, v)).toBe(text));
});

describe('progressPercent', () => {
  const cases: [number, number, number][] = [
    [5, 10, 50],
    [0, 10, 0],
    [15, 10, 100],
    [-3, 10, 0],
    [3, 0, 0],
    [3, -1, 0],
  ];
  it.each(cases)('%s of %s', (current, target, pct) => expect(progressPercent(current, target)).toBe(pct));
});

describe('progressText', () => {
  const item = (kind: string, progress: AchievementView['progress']): AchievementView => ({
    id: 'x',
    category: 'start',
    icon: '🎯',
    unlockedAt: null,
    kind,
    progress,
  });
  const en = translator('en');
  const zh = translator('zh-CN');
  const cases: [AchievementView, string, string][] = [
    [item('count', { current: 3, target: 10 }), '3 / 10 total', '已累计 3 / 10'],
    [item('hours', { current: 9.96, target: 10 }), '9.9 / 10 hours', '已累计 9.9 / 10 小时'],
    [item('days', { current: 2, target: 5 }), 'streak 2 / 5 days', '当前连续 2 / 5 天'],
    [item('score', { current: 479.5, target: 480 }), 'best day 479.5 / 480 pts', '单日最高 479.5 / 480 分'],
    [item('reviews', { current: 0, target: 10 }), '0 / 10 reviews', '已生成 0 / 10 次'],
    [item('binary', null), 'Keep going to unlock this one.', '继续前行，解锁这一个。'],
    [item('streaks', { current: 1, target: 2 }), 'achievements.progress.streaks', 'achievements.progress.streaks'],
  ];
  it.each(cases)('%j', (record, english, chinese) => {
    expect(progressText(en, record)).toBe(english);
    expect(progressText(zh, record)).toBe(chinese);
  });
});

describe('daysLiveText', () => {
  const t = translator('en');
  const now = new Date(2025, 2, 10, 0, 30);
  const cases: [string, string][] = [
    ['2025-03-10T23:59:00', 'launched today'],
    ['2025-03-12', 'launched today'],
    ['2025-03-09T23:59:59', 'live for 1 day'],
    ['2025-03-08', 'live for 2 days'],
    ['2024-03-10', 'live for 365 days'],
  ];
  it.each(cases)('%s', (launchedAt, text) => expect(daysLiveText(t, launchedAt, now)).toBe(text));
});
