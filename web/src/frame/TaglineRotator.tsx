import { useEffect, useRef, useState } from 'react';
import { invokeCommand } from '../api';
import { useLanguageStore } from '../i18n/languageStore';
import {
  POLL_MS,
  TYPE_STEP_MS,
  charCount,
  nextNoteIndex,
  rotationSeconds,
  soulNotesEqual,
  typedPrefix,
  type SoulNotesState,
  type VelStatus,
} from './soulNotes';

/** The tagline under the product name; for a signed-in account with soul
 *  notes switched on it types one note after another instead. */
export function TaglineRotator() {
  const t = useLanguageStore((s) => s.t);
  const locale = useLanguageStore((s) => s.locale);
  const [velBuild, setVelBuild] = useState(false);
  const [loggedIn, setLoggedIn] = useState(false);
  const [notes, setNotes] = useState<SoulNotesState | null>(null);
  const [index, setIndex] = useState<number | null>(null);
  const [typed, setTyped] = useState(0);
  const notesRef = useRef<SoulNotesState | null>(null);

  useEffect(() => {
    invokeCommand('is_vel_build')
      .then((v) => setVelBuild(v === true))
      .catch(() => setVelBuild(false));
  }, []);

  // Polling; restarted when the language changes. Late answers of a stopped
  // polling are discarded.
  useEffect(() => {
    if (!velBuild) return;
    let live = true;
    const keep = (next: SoulNotesState | null) => {
      if (soulNotesEqual(notesRef.current, next)) return;
      notesRef.current = next;
      setNotes(next);
    };
    const poll = async () => {
      const status = await invokeCommand<VelStatus>('vel_status').catch(() => null);
      if (!live) return;
      const signedIn = status?.loggedIn === true;
      setLoggedIn(signedIn);
      if (!signedIn) {
        keep(null);
        return;
      }
      const state = await invokeCommand<SoulNotesState>('vel_get_soul_notes', { locale }).catch(() => null);
      if (!live) return;
      keep(state);
    };
    void poll();
    const timer = window.setInterval(poll, POLL_MS);
    return () => {
      live = false;
      window.clearInterval(timer);
    };
  }, [velBuild, locale]);

  const active = velBuild && loggedIn && !!notes && notes.enabled && notes.notes.length > 0;

  // Choose a note at once and then every interval; restarted when the notes change.
  useEffect(() => {
    if (!active || !notes) {
      setIndex(null);
      return;
    }
    const count = notes.notes.length;
    setIndex((cur) => nextNoteIndex(count, cur));
    const timer = window.setInterval(
      () => setIndex((cur) => nextNoteIndex(count, cur)),
      rotationSeconds(notes.intervalSecs) * 1000,
    );
    return () => window.clearInterval(timer);
  }, [active, notes]);

  const shownText =
    active && notes && index !== null ? notes.notes[Math.min(index, notes.notes.length - 1)].text : null;

  // Type the shown text anew whenever it changes.
  useEffect(() => {
    setTyped(0);
    if (shownText === null) return;
    const total = charCount(shownText);
    let n = 0;
    const timer = window.setInterval(() => {
      n += 1;
      setTyped(n);
      if (n >= total) window.clearInterval(timer);
    }, TYPE_STEP_MS);
    return () => window.clearInterval(timer);
  }, [shownText]);

  if (shownText === null) {
    return <p className="mt-1 text-xs text-muted-foreground">{t('brand.tagline')}</p>;
  }
  const done = typed >= charCount(shownText);
  return (
    <p className="mt-1 line-clamp-2 min-h-8 text-xs text-muted-foreground" data-testid="soul-note">
      {typedPrefix(shownText, typed)}
      {!done && <span className="animate-pulse">▍</span>}
    </p>
  );
}
