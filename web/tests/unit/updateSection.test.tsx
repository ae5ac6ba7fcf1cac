import { act } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { useUpdateStore, type UpdateState } from '../../src/stores/update';
import { PRODUCT_WEBSITE, UpdateSection } from '../../src/views/settings/UpdateSection';
import { answer, calls, resetNative } from './fakeNative';

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

const initial = useUpdateStore.getState();
let root: Root;
let host: HTMLDivElement;

beforeEach(() => {
  resetNative();
  useUpdateStore.setState(initial, true);
  host = document.createElement('div');
  document.body.appendChild(host);
  root = createRoot(host);
});
afterEach(() => {
  act(() => root.unmount());
  host.remove();
});

const flush = () => act(() => new Promise((r) => setTimeout(r, 0)));

async function show(capability: 'full' | 'website', state: Partial<UpdateState>) {
  answer('plugin:app|version', () => '0.5.0-vel.1');
  answer('get_update_capability', () => capability);
  act(() => root.render(<UpdateSection />));
  await flush();
  act(() => useUpdateStore.setState(state));
}

const buttons = () => [...host.querySelectorAll('button')].map((b) => b.textContent);

describe('UpdateSection', () => {
  it('offers the web site instead of a check without in-app updates', async () => {
    await show('website', {});
    expect(host.textContent).toContain('Current version: 0.5.0-vel.1');
    expect(buttons()).toEqual(['Go to the download page']);
    answer('open_url', () => null);
    act(() => host.querySelector('button')!.click());
    await flush();
    expect(calls.at(-1)).toEqual({ cmd: 'open_url', args: { url: PRODUCT_WEBSITE } });
  });

  it('shows each state of the updater', async () => {
    const cases: [Partial<UpdateState>, string[], string][] = [
      [{ status: 'idle', upToDate: true }, ['Check for updates'], "You're on the latest version."],
      [{ status: 'checking' }, ['Checking…'], ''],
      [
        { status: 'available', availableVersion: '0.6.0', notes: 'line one\nline two' },
        ['Check for updates', 'Update to 0.6.0'],
        'A new version is available: 0.6.0line one\nline two',
      ],
      [{ status: 'downloading', progress: 0.426 }, ['Check for updates'], 'Downloading… 43%'],
      [{ status: 'downloading', progress: null }, ['Check for updates'], 'Downloading…'],
      [{ status: 'done' }, ['Check for updates', 'Restart now'], 'Update installed — restart the app to finish.'],
      [{ status: 'error', error: 'signature mismatch' }, ['Check for updates'], 'Update failed: signature mismatch'],
    ];
    await show('full', {});
    for (const [state, wantButtons, wantText] of cases) {
      act(() => useUpdateStore.setState({ upToDate: false, ...state }));
      expect(buttons(), state.status).toEqual(wantButtons);
      expect(host.textContent).toBe(`UpdatesCurrent version: 0.5.0-vel.1${wantButtons.join('')}${wantText}`);
      const checking = state.status === 'checking' || state.status === 'downloading';
      expect(host.querySelector('button')!.disabled).toBe(checking);
    }
    act(() => useUpdateStore.setState({ status: 'downloading', progress: null }));
    expect((host.querySelector('[data-testid=update-bar]') as HTMLElement).style.width).toBe('30%');
    act(() => useUpdateStore.setState({ progress: 0.426 }));
    expect((host.querySelector('[data-testid=update-bar]') as HTMLElement).style.width).toBe('43%');
  });
});
