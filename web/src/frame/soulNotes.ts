// Pure helpers of the sidebar's soul-note rotation.

export interface SoulNote {
  id: string;
  text: string;
}

export interface SoulNotesState {
  enabled: boolean;
  intervalSecs: number;
  notes: SoulNote[];
}

export interface VelStatus {
  loggedIn?: boolean;
  email?: string | null;
}

export const POLL_MS = 5000;
export const TYPE_STEP_MS = 275;

export function soulNotesEqual(a: SoulNotesState | null, b: SoulNotesState | null): boolean {
  if (a === b) return true;
  if (!a || !b) return false;
  if (a.enabled !== b.enabled || a.intervalSecs !== b.intervalSecs || a.notes.length !== b.notes.length) return false;
  return a.notes.every((n, i) => n.id === b.notes[i].id && n.text === b.notes[i].text);
}

/** Seconds between two notes: never below five. */
export function rotationSeconds(intervalSecs: number): number {
  return Math.max(5, intervalSecs);
}

/** The next note index: the only note, or a random one other than `current`. */
export function nextNoteIndex(count: number, current: number | null, random: () => number = Math.random): number {
  if (count <= 1) return 0;
  for (;;) {
    const i = Math.floor(random() * count);
    if (i !== current) return i;
  }
}

/** The first `count` characters (code points) of a text. */
export function typedPrefix(text: string, count: number): string {
  return Array.from(text).slice(0, count).join('');
}

export function charCount(text: string): number {
  return Array.from(text).length;
}
