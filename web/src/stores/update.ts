import { create } from 'zustand';
import { invokeCommand } from '../api';
import { openChannel } from '../bridge';

export type UpdateStatus = 'idle' | 'checking' | 'available' | 'downloading' | 'done' | 'error';
export type UpdateCapability = 'full' | 'website';

interface UpdateHandle {
  rid: number;
  currentVersion?: string;
  version: string;
  date?: string | null;
  body?: string | null;
}

interface DownloadMessage {
  event?: string;
  data?: { contentLength?: number; chunkLength?: number };
}

export interface UpdateState {
  status: UpdateStatus;
  currentVersion: string;
  availableVersion: string | null;
  notes: string | null;
  /** Share downloaded, 0 to 1; null when the total is unknown. */
  progress: number | null;
  error: string | null;
  capability: UpdateCapability | null;
  upToDate: boolean;
  init: () => Promise<void>;
  check: () => Promise<boolean>;
  download: () => Promise<void>;
  relaunch: () => Promise<void>;
}

// The handle of the last successful check, used by the download.
let handle: UpdateHandle | null = null;

export const useUpdateStore = create<UpdateState>()((set) => ({
  status: 'idle',
  currentVersion: '',
  availableVersion: null,
  notes: null,
  progress: null,
  error: null,
  capability: null,
  upToDate: false,
  init: async () => {
    const [version, capability] = await Promise.all([
      invokeCommand<string>('plugin:app|version').catch(() => ''),
      invokeCommand<string>('get_update_capability').catch(() => 'website'),
    ]);
    set({
      currentVersion: String(version ?? ''),
      capability: capability === 'full' ? 'full' : 'website',
    });
  },
  check: async () => {
    set({ status: 'checking', error: null, progress: null, upToDate: false });
    handle = null;
    try {
      const found = await invokeCommand<UpdateHandle | null>('plugin:updater|check');
      if (!found) {
        set({ status: 'idle', upToDate: true });
        return false;
      }
      handle = found;
      set({ status: 'available', availableVersion: found.version, notes: found.body ?? null });
      return true;
    } catch (e) {
      set({ status: 'error', error: String(e) });
      return false;
    }
  },
  download: async () => {
    set({ status: 'downloading', error: null, progress: 0 });
    try {
      if (!handle) {
        const found = await invokeCommand<UpdateHandle | null>('plugin:updater|check');
        if (!found) throw 'no-update';
        handle = found;
      }
      let total = 0;
      let received = 0;
      const channel = openChannel((raw) => {
        const msg = (raw ?? {}) as DownloadMessage;
        if (msg.event === 'Started') {
          total = msg.data?.contentLength ?? 0;
          received = 0;
        } else if (msg.event === 'Progress') {
          received += msg.data?.chunkLength ?? 0;
          set({ progress: total > 0 ? Math.min(1, received / total) : null });
        }
      });
      try {
        await invokeCommand('plugin:updater|download_and_install', {
          onEvent: channel.id,
          channel: channel.id,
          rid: handle.rid,
        });
      } finally {
        channel.close();
      }
      handle = null;
      set({ status: 'done', progress: null });
    } catch (e) {
      set({ status: 'error', error: String(e), progress: null });
    }
  },
  relaunch: async () => {
    try {
      await invokeCommand('plugin:process|restart');
    } catch {
      // Nothing to do: the program keeps running as it is.
    }
  },
}));

export const LAST_CHECK_KEY = 'tl-last-update-check';

export function utcToday(now: Date = new Date()): string {
  return now.toISOString().slice(0, 10);
}

/** The once-a-day automatic check. Answers true when an update is offered.
 *  The date is written before the check, so a failed check counts too. */
export async function autoUpdateCheck(now: Date = new Date()): Promise<boolean> {
  const store = useUpdateStore.getState();
  await store.init();
  if (useUpdateStore.getState().capability !== 'full') return false;
  const today = utcToday(now);
  let last: string | null = null;
  try {
    last = localStorage.getItem(LAST_CHECK_KEY);
  } catch {
    // Unreadable: counts as no check yet today.
  }
  if (last === today) return false;
  try {
    localStorage.setItem(LAST_CHECK_KEY, today);
  } catch {
    // Ignored: the check still runs.
  }
  return useUpdateStore.getState().check();
}
