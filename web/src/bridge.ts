// The page's only door to the native side. In the program the window shell
// answers through a script-message handler; the test host injects
// __TALLY_HTTP__ and answers over HTTP instead. Nothing else in the page
// touches either transport.

type Envelope = { ok: true; value?: unknown } | { ok: false; error?: unknown };
type EventCallback = (payload: unknown) => void;

interface MessageHandler {
  postMessage(message: unknown): Promise<unknown>;
}

declare global {
  interface Window {
    __TALLY_EVENT__?: (name: string, payload: unknown) => void;
    __TALLY__?: { invoke: (name: string, args?: Record<string, unknown>) => Promise<unknown> };
    __TALLY_HTTP__?: boolean;
    __TALLY_EVENTS_OPEN__?: boolean;
    webkit?: { messageHandlers?: { tally?: MessageHandler } };
  }
}

const listeners = new Map<string, Set<EventCallback>>();

function dispatchEvent(name: string, payload: unknown): void {
  const set = listeners.get(name);
  if (!set) return;
  for (const cb of [...set]) {
    try {
      cb(payload);
    } catch (e) {
      // One faulty listener must not keep the event from the others.
      console.error(e);
    }
  }
}

// Registered before any other module of the page runs.
window.__TALLY_EVENT__ = dispatchEvent;

const httpMode = window.__TALLY_HTTP__ === true;

function toEnvelope(reply: unknown): Envelope {
  const value = typeof reply === 'string' ? JSON.parse(reply) : reply;
  if (value && typeof value === 'object' && 'ok' in value) return value as Envelope;
  return { ok: false, error: 'malformed reply from the native side' };
}

async function send(cmd: string, args: Record<string, unknown>): Promise<Envelope> {
  if (httpMode) {
    const res = await fetch('/invoke', {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ cmd, args }),
    });
    return toEnvelope(await res.json());
  }
  const handler = window.webkit?.messageHandlers?.tally;
  if (!handler) return { ok: false, error: 'native bridge unavailable' };
  return toEnvelope(await handler.postMessage({ cmd, args }));
}

/** Sends one command; resolves with its value, rejects with the bare error string. */
export async function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  let envelope: Envelope;
  try {
    envelope = await send(cmd, args);
  } catch (e) {
    throw String(e);
  }
  if (envelope.ok) return (envelope.value ?? null) as T;
  throw typeof envelope.error === 'string' ? envelope.error : String(envelope.error);
}

/** Subscribes to a native event; returns the function that stops it. */
export function listen(name: string, cb: EventCallback): () => void {
  let set = listeners.get(name);
  if (!set) listeners.set(name, (set = new Set()));
  set.add(cb);
  return () => {
    set.delete(cb);
  };
}

/** The shell's local-file address of a path. No local-file protocol is
 *  enabled, so such an address never loads; icons the program makes are data URLs. */
export function convertFileSrc(path: string): string {
  return `asset://localhost/${encodeURIComponent(path)}`;
}

let nextChannel = 1;

/** An ordered message channel: a command streams into it through events
 *  named "tally://channel/<id>". */
export function openChannel(onMessage: (message: unknown) => void): { id: number; close: () => void } {
  const id = nextChannel++;
  const close = listen(`tally://channel/${id}`, onMessage);
  return { id, close };
}

if (httpMode && typeof EventSource !== 'undefined') {
  const source = new EventSource('/events');
  source.onopen = () => {
    window.__TALLY_EVENTS_OPEN__ = true;
  };
  source.onmessage = (msg) => {
    try {
      const { event, payload } = JSON.parse(msg.data) as { event: string; payload: unknown };
      dispatchEvent(event, payload);
    } catch (e) {
      console.error(e);
    }
  };
}

window.__TALLY__ = { invoke };
