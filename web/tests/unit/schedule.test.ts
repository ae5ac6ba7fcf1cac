import { describe, expect, it } from 'vitest';
import { parseHhmm, scheduleMinutes, workPercent, type WorkSchedule } from '../../src/lib/schedule';

describe('parseHhmm', () => {
  const cases: [string, number | null][] = [
    ['00:00', 0],
    ['09:30', 570],
    [' 18:00\t', 1080],
    ['23:59', 1439],
    ['24:00', null],
    ['12:60', null],
    ['9:00', null],
    ['09:00:00', null],
    ['0900', null],
    ['ab:cd', null],
    ['', null],
  ];
  it.each(cases)('%j', (text, minutes) => expect(parseHhmm(text)).toBe(minutes));
});

describe('scheduleMinutes', () => {
  const weekdays = [true, true, true, true, true, false, false];
  const cases: [string, WorkSchedule | null, number, number][] = [
    ['no schedule', null, 480, 2400],
    ['09:00-18:00 Monday to Friday', { workdays: weekdays, start: '09:00', end: '18:00' }, 540, 2700],
    ['three days', { workdays: [true, false, true, false, true, false, false], start: '10:00', end: '14:30' }, 270, 810],
    ['end not after start', { workdays: weekdays, start: '18:00', end: '18:00' }, 480, 2400],
    ['end before start, two days', { workdays: [true, true, false, false, false, false, false], start: '20:00', end: '02:00' }, 480, 960],
    ['unreadable time', { workdays: weekdays, start: '9am', end: '18:00' }, 480, 2400],
    ['no workday', { workdays: [false, false, false, false, false, false, false], start: '09:00', end: '12:00' }, 180, 2400],
    ['six flags', { workdays: [true, true, true, true, true, true], start: '09:00', end: '18:00' }, 480, 2400],
    ['eight flags', { workdays: Array(8).fill(true), start: '09:00', end: '18:00' }, 480, 2400],
  ];
  it.each(cases)('%s', (_, schedule, day, week) => {
    expect(scheduleMinutes(schedule)).toEqual({ dayMinutes: day, weekMinutes: week });
  });
});

describe('workPercent', () => {
  const nine = { dayMinutes: 540, weekMinutes: 2700 };
  const cases: [number, 'day' | 'week', { dayMinutes: number; weekMinutes: number } | null, number][] = [
    [540, 'day', null, 113],
    [1200, 'week', null, 50],
    [0, 'day', null, 0],
    [-30, 'week', null, 0],
    [2.4, 'day', null, 0],
    // 2.5 minutes round to 3, 3 / 480 is 0.625 per cent, which rounds to 1.
    [2.5, 'day', null, 1],
    [1080, 'day', nine, 200],
    [1350, 'week', nine, 50],
    [960, 'day', { dayMinutes: 0, weekMinutes: 0 }, 200],
    [4800, 'week', { dayMinutes: 480, weekMinutes: 0 }, 200],
    [12, 'day', { dayMinutes: 480, weekMinutes: 2400 }, 3],
  ];
  it.each(cases)('%s minutes of a %s with %j', (minutes, kind, schedule, percent) => {
    expect(workPercent(minutes, kind, schedule)).toBe(percent);
  });
});
