import { convertFileSrc } from '../bridge';
import { isImageIcon } from '../lib/format';

const TEXT_SIZE: Record<string, number> = {
  'size-3.5': 14,
  'size-4': 16,
  'size-5': 20,
  'size-6': 24,
  'size-8': 32,
  'size-10': 40,
  'size-12': 48,
  'size-16': 64,
};

export interface ProjectIconProps {
  icon: string;
  /** May hold a size class (size-4, size-10, …). */
  className?: string;
}

/** A project's icon: a picture (data URL or file path) or emoji text. */
export function ProjectIcon({ icon, className = '' }: ProjectIconProps) {
  const classes = className.split(/\s+/).filter(Boolean);
  const sizeClass = classes.find((c) => c.startsWith('size-'));
  if (isImageIcon(icon)) {
    const src = icon.startsWith('data:') ? icon : convertFileSrc(icon);
    return (
      <img
        src={src}
        alt=""
        draggable={false}
        className={`shrink-0 rounded-md object-cover ${sizeClass ? '' : 'size-6'} ${className}`}
      />
    );
  }
  const fontSize = (sizeClass && TEXT_SIZE[sizeClass]) || 20;
  return (
    <span
      className={`inline-flex shrink-0 items-center justify-center leading-none ${className}`}
      style={{ fontSize }}
    >
      {icon}
    </span>
  );
}
