import { describe, expect, it } from 'vitest';
import { charCount, nextNoteIndex, rotationSeconds, soulNotesEqual, typedPrefix } from '../../src/frame/soulNotes';

const state = (texts: string[], enabled = true, intervalSecs = 300) => ({
  enabled,
  intervalSecs,
  notes: texts.map((text, i) => ({ id: `n${i}`, text })),
});

describe('soul-note rotation', () => {
  it('compares states by settings and notes in order', () => {
    expect(soulNotesEqual(state(['a', 'b']), state(['a', 'b']))).toBe(true);
    expect(soulNotesEqual(state(['a', 'b']), state(['b', 'a']))).toBe(false);
    expect(soulNotesEqual(state(['a']), state(['a'], false))).toBe(false);
    expect(soulNotesEqual(state(['a']), state(['a'], true, 60))).toBe(false);
    expect(soulNotesEqual(null, state(['a']))).toBe(false);
    expect(soulNotesEqual(null, null)).toBe(true);
  });

  it('waits at least five seconds', () => {
    expect([0, 3, 5, 30].map(rotationSeconds)).toEqual([5, 5, 5, 30]);
  });

  it('keeps a single note and never repeats the shown one', () => {
    expect(nextNoteIndex(1, 0, () => 0.9)).toBe(0);
    const draws = [0.1, 0.1, 0.6];
    expect(nextNoteIndex(3, 0, () => draws.shift()!)).toBe(1);
    expect(nextNoteIndex(3, null, () => 0)).toBe(0);
  });

  it('types whole characters outside the basic plane', () => {
    const text = '加油😀!';
    expect(charCount(text)).toBe(4);
    expect(typedPrefix(text, 3)).toBe('加油😀');
  });
});
