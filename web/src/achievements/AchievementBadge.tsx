import { badgePicture } from './badgePicture';

export interface AchievementBadgeProps {
  id: string;
  unlocked: boolean;
  size?: number;
  fallback?: string;
}

/** The badge picture of a system achievement. A locked badge carries both
 *  locked pictures; the style sheet shows the one of the colour mode. */
export function AchievementBadge({ id, unlocked, size = 48, fallback }: AchievementBadgeProps) {
  const box = { width: size, height: size };
  const light = unlocked ? undefined : badgePicture('locked-light', id);
  const dark = unlocked ? undefined : badgePicture('locked-dark', id);
  const picture = unlocked ? badgePicture('unlocked', id) : light && dark;
  if (!picture) {
    return (
      <span
        data-testid="badge-fallback"
        aria-hidden
        className="inline-flex shrink-0 items-center justify-center leading-none"
        style={{ ...box, fontSize: Math.round(size * 0.75) }}
      >
        {fallback ?? '🏆'}
      </span>
    );
  }
  if (unlocked) {
    return <img src={picture} alt="" width={size} height={size} draggable={false} className="shrink-0" style={box} />;
  }
  return (
    <span className="inline-flex shrink-0" style={box}>
      <img src={light} alt="" width={size} height={size} draggable={false} className="dark:hidden" style={box} />
      <img src={dark} alt="" width={size} height={size} draggable={false} className="hidden dark:block" style={box} />
    </span>
  );
}
