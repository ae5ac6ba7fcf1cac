import { Circle, Flame, Star, type LucideIcon } from 'lucide-react';
import type { TaskValue } from '../records';

export const TASK_VALUES: TaskValue[] = ['normal', 'important', 'critical'];

/** Icon, badge colours and score colour of each task value. */
export const VALUE_STYLE: Record<TaskValue, { icon: LucideIcon; badge: string; score: string }> = {
  normal: { icon: Circle, badge: 'bg-muted text-muted-foreground', score: 'text-foreground' },
  important: {
    icon: Star,
    badge: 'bg-blue-500/15 text-blue-600 dark:text-blue-400',
    score: 'text-blue-600 dark:text-blue-400',
  },
  critical: {
    icon: Flame,
    badge: 'bg-amber-500/15 text-amber-600 dark:text-amber-400',
    score: 'text-amber-600 dark:text-amber-400',
  },
};

export function valueStyle(value: string) {
  return VALUE_STYLE[value as TaskValue] ?? VALUE_STYLE.normal;
}
