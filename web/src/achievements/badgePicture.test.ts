import { describe, expect, it } from 'vitest';
import { badgePicture, indexPictures, type BadgeVariant } from './badgePicture';

const IDS = [
  'first_task', 'ten_tasks', 'one_hour', 'first_critical', 'first_live', 'first_review', 'streak_3',
  'fifty_tasks', 'hundred_tasks', 'ten_hours', 'fifty_hours', 'hundred_hours', 'ten_reviews',
  'fifty_reviews', 'fifty_important', 'five_live', 'first_core', 'streak_5', 'day_480', 'day_576',
  'day_720', 'day_960', 'five_hundred_tasks', 'thousand_tasks', 'five_hundred_hours',
  'thousand_hours', 'hundred_reviews',
];
const VARIANTS: BadgeVariant[] = ['unlocked', 'locked-light', 'locked-dark'];
const PREFIX = 'data:image/svg+xml;charset=utf-8,';

function decode(url: string | undefined): string {
  expect(url?.startsWith(PREFIX)).toBe(true);
  return decodeURIComponent(url!.slice(PREFIX.length));
}

describe('badgePicture', () => {
  it('carries all 81 pictures as SVG data URLs', () => {
    for (const variant of VARIANTS) {
      for (const id of IDS) {
        expect(decode(badgePicture(variant, id))).toMatch(/^<svg xmlns="http:\/\/www\.w3\.org\/2000\/svg"/);
      }
    }
  });

  it('finds the variant asked for', () => {
    expect(decode(badgePicture('unlocked', 'day_480'))).toContain('<title>日进八时</title>');
    expect(decode(badgePicture('locked-light', 'day_480'))).toContain('<title>日进八时 · 未解锁</title>');
    const dark = decode(badgePicture('locked-dark', 'day_480'));
    expect(dark).toContain('stroke="#A1A8AA"');
    expect(dark).not.toContain('#233E42');
  });

  it('has no picture for an unknown id or variant', () => {
    expect(badgePicture('unlocked', 'no_such_badge')).toBeUndefined();
    expect(badgePicture('locked' as BadgeVariant, 'first_task')).toBeUndefined();
  });

  it('indexes by the last two path parts and escapes the SVG text', () => {
    const index = indexPictures({ '/x/svg/unlocked/a.svg': '<svg>#1 & 100%</svg>', '/x/readme.txt': '' });
    expect([...index.keys()]).toEqual(['unlocked/a']);
    expect(index.get('unlocked/a')).toBe(`${PREFIX}%3Csvg%3E%231%20%26%20100%25%3C%2Fsvg%3E`);
  });
});
