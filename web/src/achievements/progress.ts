// Texts and bar widths of the system achievements' progress, and the age of
// a launched project.
import { calendarDaysBetween, parseLocal } from '../lib/period';
import type { TFunction } from '../i18n/translate';

export type AchievementCategory = 'start' | 'milestone' | 'habit' | 'depth';
export type AchievementKind = 'count' | 'hours' | 'days' | 'score' | 'reviews' | 'binary';

/** One system achievement as the core lists it. */
export interface AchievementView {
  id: string;
  category: AchievementCategory | string;
  icon: string;
  unlockedAt: string | null;
  kind: AchievementKind | string;
  progress: { current: number; target: number } | null;
}

export const ACHIEVEMENT_CATEGORIES: AchievementCategory[] = ['start', 'milestone', 'habit', 'depth'];

const roundHalfUp = (v: number) => Math.floor(v + 0.5);

export function formatProgressValue(kind: string, v: number): string {
  if (kind === 'hours') {
    if (v >= 10) return String(roundHalfUp(v));
    const r = roundHalfUp(v * 10) / 10;
    // Just under ten must not read as a reached ten.
    return r >= 10 ? '9.9' : r.toFixed(1);
  }
  if (kind === 'score') return Number.isInteger(v) ? String(v) : (roundHalfUp(v * 10) / 10).toFixed(1);
  return String(roundHalfUp(v));
}

/** The filled share of a progress bar, 0 to 100. */
export function progressPercent(current: number, target: number): number {
  if (!(target > 0)) return 0;
  return Math.min(100, Math.max(0, (current / target) * 100));
}

/** The progress line of a locked achievement. */
export function progressText(t: TFunction, item: AchievementView): string {
  if (!item.progress) return t('achievements.progress.binary');
  return t(`achievements.progress.${item.kind}`, {
    current: formatProgressValue(item.kind, item.progress.current),
    target: formatProgressValue(item.kind, item.progress.target),
  });
}

/** How long a project launched at `launchedAt` has been live, counted in local days. */
export function daysLiveText(t: TFunction, launchedAt: string, now: Date = new Date()): string {
  const d = calendarDaysBetween(parseLocal(launchedAt), now);
  if (d <= 0) return t('achievements.liveToday');
  if (d === 1) return t('achievements.oneDayLive');
  return t('achievements.daysLive', { count: d });
}
