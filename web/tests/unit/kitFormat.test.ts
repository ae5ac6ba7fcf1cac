import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { formatScore, formatWorkHours, isImageIcon } from '../../src/lib/format';
import { calendarDaysBetween, dayKey, isoWeekKey, parseLocal, splitTasksByPeriod } from '../../src/lib/period';
import type { Task } from '../../src/records';

describe('formatWorkHours', () => {
  const cases: [number, string, string][] = [
    [0, '0min', '0分'],
    [-5, '0min', '0分'],
    [0.4, '0min', '0分'],
    [0.5, '1min', '1分'],
    [59.5, '1h', '1小时'],
    [60, '1h', '1小时'],
    [90, '1h 30min', '1小时30分'],
    [480, '1d', '1天'],
    [485, '1d 5min', '1天5分'],
    [545, '1d 1h 5min', '1天1小时5分'],
    [1440 + 61, '3d 1h 1min', '3天1小时1分'],
    [Number.NaN, '0min', '0分'],
  ];
  it.each(cases)('%s minutes', (minutes, en, zh) => {
    expect(formatWorkHours(minutes, 'en')).toBe(en);
    expect(formatWorkHours(minutes, 'zh-CN')).toBe(zh);
  });
  it('takes the units of the given locale, any other locale is English', () => {
    expect(formatWorkHours(90, 'fr')).toBe('1h 30min');
  });
});

describe('formatScore', () => {
  it.each([
    [3, '3'],
    [0, '0'],
    [4.5, '4.5'],
    [9.5, '9.5'],
    [1.25, '1.3'],
    [2.04, '2.0'],
    [1500, '1500'],
  ])('%s', (n, text) => expect(formatScore(n)).toBe(text));
});

describe('isImageIcon', () => {
  it.each([
    ['data:image/png;base64,AAAA', true],
    ['C:/icons/a.png', true],
    ['d:\\x', true],
    ['icons/abc', true],
    ['icons\\abc', true],
    ['/home/u/pic.PNG', true],
    ['photo.JpEg', true],
    ['x.jpg', true],
    ['📁', false],
    ['🚀', false],
    ['data:text/plain,x', false],
    ['myicons/a', false],
    ['a.gif', false],
    ['png', false],
  ])('%s', (icon, image) => expect(isImageIcon(icon)).toBe(image));
});

// Runs the same checks in zones with and without daylight saving; Node
// follows a change of TZ at run time.
const zones = ['Asia/Shanghai', 'Europe/Berlin', 'America/Sao_Paulo', 'Pacific/Auckland'];
const savedTz = process.env.TZ;
afterAll(() => {
  process.env.TZ = savedTz;
});

describe.each(zones)('dates in %s', (zone) => {
  beforeAll(() => {
    process.env.TZ = zone;
  });

  it('gives ISO week keys around year ends', () => {
    const cases: [string, string][] = [
      ['2025-12-28', '2025-W52'],
      ['2025-12-29', '2026-W01'],
      ['2026-01-01', '2026-W01'],
      ['2026-01-04', '2026-W01'],
      ['2026-01-05', '2026-W02'],
      ['2027-01-01', '2026-W53'],
      ['2027-01-03', '2026-W53'],
      ['2027-01-04', '2027-W01'],
      ['2020-12-31', '2020-W53'],
      ['2021-01-03', '2020-W53'],
      ['2024-12-30', '2025-W01'],
      ['2023-01-01', '2022-W52'],
      ['2023-01-02', '2023-W01'],
      ['2018-11-04', '2018-W44'], // midnight skipped in São Paulo that year
      ['2026-03-29', '2026-W13'], // clocks go forward in Europe
      ['2026-10-25', '2026-W43'], // and back
      ['2026-04-02', '2026-W14'], // a Thursday after the change
      ['2018-11-08', '2018-W45'],
    ];
    for (const [date, key] of cases) {
      expect(isoWeekKey(date), date).toBe(key);
      expect(isoWeekKey(parseLocal(`${date}T23:59:59`)), `${date} late`).toBe(key);
    }
  });

  it('reads bare dates as local dates and counts calendar days', () => {
    const d = parseLocal('2026-03-29');
    expect([d.getFullYear(), d.getMonth(), d.getDate()]).toEqual([2026, 2, 29]);
    expect(dayKey('2026-03-29')).toBe('2026-03-29');
    expect(calendarDaysBetween(parseLocal('2026-03-28'), parseLocal('2026-03-30'))).toBe(2);
    expect(calendarDaysBetween(parseLocal('2026-10-24'), parseLocal('2026-10-26T23:00:00'))).toBe(2);
    expect(calendarDaysBetween(parseLocal('2025-12-31'), parseLocal('2025-01-01'))).toBe(-364);
  });
});

describe('splitTasksByPeriod', () => {
  beforeAll(() => {
    process.env.TZ = 'Asia/Shanghai';
  });
  const task = (id: string, projectId: string, status: 'pending' | 'done', completedAt: string | null): Task => ({
    id,
    projectId,
    name: id,
    description: '',
    value: 'normal',
    score: 1,
    status,
    createdAt: '2025-12-01T09:00:00+08:00',
    updatedAt: '2025-12-01T09:00:00+08:00',
    completedAt,
    actualScore: 1,
  });
  const tasks = [
    task('p-active', 'a', 'pending', null),
    task('p-archived', 'x', 'pending', null),
    task('sunday-late', 'a', 'done', '2026-01-04T23:59:00+08:00'),
    task('monday', 'x', 'done', '2026-01-05T00:00:00+08:00'),
    task('dec29', 'a', 'done', '2025-12-29T10:00:00+08:00'),
    task('no-time', 'a', 'done', null),
    // Another offset: 2026-01-05 01:30 local.
    task('utc', 'a', 'done', '2026-01-04T17:30:00+00:00'),
  ];
  const ids = (list: Task[]) => list.map((t) => t.id);

  it('keeps pending tasks of accepting projects and the period\'s done tasks in order', () => {
    const thursday = new Date(2026, 0, 1, 12);
    const week = splitTasksByPeriod(tasks, ['a'], 'week', thursday);
    expect(ids(week.pending)).toEqual(['p-active']);
    expect(ids(week.done)).toEqual(['sunday-late', 'dec29']);
    expect(ids(splitTasksByPeriod(tasks, ['a'], 'today', thursday).done)).toEqual([]);

    const monday = new Date(2026, 0, 5, 8);
    expect(ids(splitTasksByPeriod(tasks, [], 'week', monday).done)).toEqual(['monday', 'utc']);
    expect(ids(splitTasksByPeriod(tasks, [], 'today', monday).done)).toEqual(['monday', 'utc']);
    expect(splitTasksByPeriod(tasks, [], 'today', monday).pending).toEqual([]);
  });
});
