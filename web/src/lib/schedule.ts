// Working-day and working-week lengths from the account's work schedule.

export interface WorkSchedule {
  workdays: boolean[];
  start: string;
  end: string;
}

export interface ScheduleMinutes {
  dayMinutes: number;
  weekMinutes: number;
}

const DEFAULT_DAY = 480;
const DEFAULT_WEEK = 2400;

/** Minutes after midnight of an "HH:MM" text, or null. */
export function parseHhmm(text: string): number | null {
  const m = /^(\d{2}):(\d{2})$/.exec(text.trim());
  if (!m) return null;
  const hours = Number(m[1]);
  const minutes = Number(m[2]);
  if (hours > 23 || minutes > 59) return null;
  return hours * 60 + minutes;
}

export function scheduleMinutes(schedule: WorkSchedule | null | undefined): ScheduleMinutes {
  if (!schedule || !Array.isArray(schedule.workdays) || schedule.workdays.length !== 7) {
    return { dayMinutes: DEFAULT_DAY, weekMinutes: DEFAULT_WEEK };
  }
  const start = parseHhmm(schedule.start ?? '');
  const end = parseHhmm(schedule.end ?? '');
  const dayMinutes = start !== null && end !== null && end > start ? end - start : DEFAULT_DAY;
  const days = schedule.workdays.filter(Boolean).length;
  return { dayMinutes, weekMinutes: days > 0 ? dayMinutes * days : DEFAULT_WEEK };
}

/** Halves round upwards. */
const roundHalfUp = (v: number) => Math.floor(v + 0.5);

/** Share of a working day or week in whole per cent, not capped at 100. */
export function workPercent(minutes: number, kind: 'day' | 'week', schedule: ScheduleMinutes | null): number {
  const m = Math.max(0, roundHalfUp(minutes));
  const own = schedule ? (kind === 'day' ? schedule.dayMinutes : schedule.weekMinutes) : 0;
  const base = own > 0 ? own : kind === 'day' ? DEFAULT_DAY : DEFAULT_WEEK;
  return roundHalfUp((m / base) * 100);
}
