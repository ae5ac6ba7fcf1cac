import { beforeEach, describe, expect, it } from 'vitest';
import { LAST_CHECK_KEY, autoUpdateCheck, useUpdateStore } from '../../src/stores/update';
import { answer, calls, pushEvent, resetNative } from './fakeNative';

const initial = useUpdateStore.getState();
const HANDLE = { rid: 7, currentVersion: '0.5.0-vel.1', version: '0.6.0', date: null, body: 'notes', rawJson: {} };

function streamDownload(total: number | undefined, chunks: number[]) {
  answer('plugin:updater|download_and_install', (args) => {
    const name = `tally://channel/${args.channel}`;
    pushEvent(name, { event: 'Started', data: total === undefined ? {} : { contentLength: total } });
    for (const c of chunks) pushEvent(name, { event: 'Progress', data: { chunkLength: c } });
    pushEvent(name, { event: 'Finished' });
    return null;
  });
}

function recordProgress(): (number | null)[] {
  const seen: (number | null)[] = [];
  useUpdateStore.subscribe((s, prev) => {
    if (s.progress !== prev.progress) seen.push(s.progress);
  });
  return seen;
}

beforeEach(() => {
  resetNative();
  localStorage.clear();
  useUpdateStore.setState(initial, true);
});

describe('updateStore', () => {
  it('init reads version and capability, with fallbacks on failure', async () => {
    answer('plugin:app|version', () => '0.5.0-vel.1');
    answer('get_update_capability', () => 'full');
    await useUpdateStore.getState().init();
    expect(useUpdateStore.getState()).toMatchObject({ currentVersion: '0.5.0-vel.1', capability: 'full' });
    resetNative();
    await useUpdateStore.getState().init();
    expect(useUpdateStore.getState()).toMatchObject({ currentVersion: '', capability: 'website' });
  });

  it('check reports no update, an update, or a failure', async () => {
    answer('plugin:updater|check', () => null);
    expect(await useUpdateStore.getState().check()).toBe(false);
    expect(useUpdateStore.getState()).toMatchObject({ status: 'idle', upToDate: true });

    answer('plugin:updater|check', () => HANDLE);
    expect(await useUpdateStore.getState().check()).toBe(true);
    expect(useUpdateStore.getState()).toMatchObject({
      status: 'available',
      availableVersion: '0.6.0',
      notes: 'notes',
      upToDate: false,
    });

    answer('plugin:updater|check', () => {
      throw 'network down';
    });
    expect(await useUpdateStore.getState().check()).toBe(false);
    expect(useUpdateStore.getState()).toMatchObject({ status: 'error', error: 'network down' });
  });

  it('download follows the channel: 400, 400, 200 of 1000 bytes', async () => {
    answer('plugin:updater|check', () => HANDLE);
    await useUpdateStore.getState().check();
    streamDownload(1000, [400, 400, 200]);
    const seen = recordProgress();
    await useUpdateStore.getState().download();
    expect(seen).toEqual([0, 0.4, 0.8, 1, null]);
    expect(useUpdateStore.getState().status).toBe('done');
    const call = calls.find((c) => c.cmd === 'plugin:updater|download_and_install');
    expect(call?.args.rid).toBe(7);
    // The check's handle was used: no second check.
    expect(calls.filter((c) => c.cmd === 'plugin:updater|check')).toHaveLength(1);
  });

  it('download without a total has no share', async () => {
    answer('plugin:updater|check', () => HANDLE);
    streamDownload(undefined, [10, 20]);
    const seen = recordProgress();
    await useUpdateStore.getState().download();
    expect(seen).toEqual([0, null]);
    expect(useUpdateStore.getState().status).toBe('done');
  });

  it('download without an offered update fails with no-update', async () => {
    answer('plugin:updater|check', () => null);
    await useUpdateStore.getState().download();
    expect(useUpdateStore.getState()).toMatchObject({ status: 'error', error: 'no-update', progress: null });
  });
});

describe('automatic update check', () => {
  function native(capability: string | null, check: () => unknown) {
    answer('plugin:app|version', () => '0.5.0-vel.1');
    if (capability) answer('get_update_capability', () => capability);
    answer('plugin:updater|check', check);
  }
  const checks = () => calls.filter((c) => c.cmd === 'plugin:updater|check').length;

  it('does nothing for the website capability or a failing capability query', async () => {
    for (const cap of ['website', null]) {
      resetNative();
      native(cap, () => HANDLE);
      expect(await autoUpdateCheck()).toBe(false);
      expect(localStorage.getItem(LAST_CHECK_KEY)).toBeNull();
      expect(checks()).toBe(0);
    }
  });

  it('checks once per UTC day, even when the check fails', async () => {
    native('full', () => {
      throw 'offline';
    });
    // 07:30 on 2 March in UTC+8 is still 1 March in UTC.
    const morning = new Date('2024-03-02T07:30:00+08:00');
    expect(await autoUpdateCheck(morning)).toBe(false);
    expect(localStorage.getItem(LAST_CHECK_KEY)).toBe('2024-03-01');
    expect(await autoUpdateCheck(new Date('2024-03-02T07:59:00+08:00'))).toBe(false);
    expect(checks()).toBe(1);
    answer('plugin:updater|check', () => HANDLE);
    expect(await autoUpdateCheck(new Date('2024-03-02T08:00:00+08:00'))).toBe(true);
    expect(checks()).toBe(2);
  });
});
