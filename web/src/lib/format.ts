// Work-time, score and icon texts shared by the views.
import { dictionaries, type Locale } from '../i18n/translate';

const DAY_MINUTES = 480;

/** Weighted minutes as work time with 480-minute days ("1d 1h 5min",
 *  "1天1小时5分"). The units come from the given locale's dictionary. */
export function formatWorkHours(minutes: number, locale: Locale | string): string {
  const dict = locale === 'zh-CN' ? dictionaries['zh-CN'] : dictionaries.en;
  const m = Number.isFinite(minutes) ? Math.max(0, Math.floor(minutes + 0.5)) : 0;
  const parts: [number, string][] = [
    [Math.floor(m / DAY_MINUTES), dict['units.day']],
    [Math.floor((m % DAY_MINUTES) / 60), dict['units.hour']],
    [m % 60, dict['units.minute']],
  ];
  const kept = parts.filter(([n]) => n > 0).map(([n, unit]) => `${n}${unit}`);
  if (kept.length === 0) return `0${dict['units.minute']}`;
  return kept.join(locale === 'zh-CN' ? '' : ' ');
}

/** An integral score as is, any other with one decimal. */
export function formatScore(n: number): string {
  return Number.isInteger(n) ? String(n) : n.toFixed(1);
}

/** True for icons that are pictures (data URLs, file paths); false for emoji text. */
export function isImageIcon(icon: string): boolean {
  return (
    icon.startsWith('data:image/') ||
    /^[A-Za-z]:[/\\]/.test(icon) ||
    /^icons[/\\]/.test(icon) ||
    /\.(png|jpe?g)$/i.test(icon)
  );
}
