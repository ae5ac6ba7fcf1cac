// A scripted stand-in for the window shell's message handler.
type Handler = (args: Record<string, unknown>) => unknown;

export const calls: { cmd: string; args: Record<string, unknown> }[] = [];
const handlers = new Map<string, Handler>();

export function answer(cmd: string, fn: Handler): void {
  handlers.set(cmd, fn);
}

export function resetNative(): void {
  calls.length = 0;
  handlers.clear();
  answer('plugin:event|listen', () => 1);
}

export function pushEvent(name: string, payload: unknown): void {
  window.__TALLY_EVENT__!(name, payload);
}

window.webkit = {
  messageHandlers: {
    tally: {
      async postMessage(message: unknown) {
        const { cmd, args } = message as { cmd: string; args: Record<string, unknown> };
        calls.push({ cmd, args });
        const h = handlers.get(cmd);
        if (!h) return { ok: false, error: `Command ${cmd} not found` };
        try {
          return { ok: true, value: await h(args) };
        } catch (e) {
          return { ok: false, error: String(e) };
        }
      },
    },
  },
};

resetNative();
