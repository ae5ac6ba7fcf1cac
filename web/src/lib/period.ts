// Local calendar days and ISO weeks, keyed like the core's period keys.
import type { Task } from '../records';

export type TaskPeriod = 'today' | 'week';

const BARE_DATE = /^(\d{4})-(\d{2})-(\d{2})$/;

/** Reads a time stamp or a bare "YYYY-MM-DD" date. A bare date is a local
 *  date (the JavaScript default would read it as UTC midnight). */
export function parseLocal(value: string | Date | number): Date {
  if (value instanceof Date) return value;
  if (typeof value === 'number') return new Date(value);
  const bare = BARE_DATE.exec(value);
  if (bare) return new Date(Number(bare[1]), Number(bare[2]) - 1, Number(bare[3]));
  return new Date(value);
}

/** Whole calendar days from a to b (local dates), unaffected by daylight saving. */
export function calendarDaysBetween(a: Date, b: Date): number {
  const ua = Date.UTC(a.getFullYear(), a.getMonth(), a.getDate());
  const ub = Date.UTC(b.getFullYear(), b.getMonth(), b.getDate());
  return Math.round((ub - ua) / 86_400_000);
}

const pad2 = (n: number) => String(n).padStart(2, '0');

/** The local day key "YYYY-MM-DD". */
export function dayKey(value: string | Date | number): string {
  const d = parseLocal(value);
  return `${d.getFullYear()}-${pad2(d.getMonth() + 1)}-${pad2(d.getDate())}`;
}

/** The ISO 8601 week of a local date as "YYYY-Www". */
export function isoWeekKey(value: string | Date | number): string {
  const d = parseLocal(value);
  // The Thursday of the date's week decides the ISO year.
  const thursday = new Date(d.getFullYear(), d.getMonth(), d.getDate() - ((d.getDay() + 6) % 7) + 3);
  const year = thursday.getFullYear();
  const jan1 = new Date(year, 0, 1);
  const firstThursday = new Date(year, 0, 1 + ((4 - jan1.getDay() + 7) % 7));
  const week = Math.floor(calendarDaysBetween(firstThursday, thursday) / 7) + 1;
  return `${year}-W${pad2(week)}`;
}

/** Pending tasks of the given projects and the tasks done in the period
 *  around `now`, both in the order given. */
export function splitTasksByPeriod(
  tasks: Task[],
  projectIds: Iterable<string>,
  period: TaskPeriod,
  now: Date,
): { pending: Task[]; done: Task[] } {
  const ids = new Set(projectIds);
  const nowKey = period === 'today' ? dayKey(now) : isoWeekKey(now);
  const keyOf = period === 'today' ? dayKey : isoWeekKey;
  const pending: Task[] = [];
  const done: Task[] = [];
  for (const task of tasks) {
    if (task.status === 'pending') {
      if (ids.has(task.projectId)) pending.push(task);
    } else if (task.status === 'done' && task.completedAt) {
      if (keyOf(task.completedAt) === nowKey) done.push(task);
    }
  }
  return { pending, done };
}
