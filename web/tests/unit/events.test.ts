import { beforeEach, describe, expect, it } from 'vitest';
import { api } from '../../src/api';
import { subscribeAppEvents } from '../../src/events';
import { useSignInStore } from '../../src/stores/signIn';
import { useToastStore } from '../../src/stores/toast';
import { answer, calls, pushEvent, resetNative } from './fakeNative';

const unlocked = (id: string) => ({ id, icon: '🏆', category: 'start' });

beforeEach(() => {
  resetNative();
  useToastStore.setState({ toasts: [] });
  useSignInStore.setState({ phase: 'idle', error: null, seq: 0 });
});

describe('event subscriptions', () => {
  it('are made once: a second frame mount does not double the reaction', () => {
    subscribeAppEvents();
    subscribeAppEvents();
    pushEvent('achievements://unlocked', [unlocked('first_task')]);
    expect(useToastStore.getState().toasts).toHaveLength(1);
  });

  it('keep the last three notices and ignore empty or odd payloads', () => {
    subscribeAppEvents();
    pushEvent('achievements://unlocked', []);
    pushEvent('achievements://unlocked', { id: 'first_task' });
    expect(useToastStore.getState().toasts).toHaveLength(0);
    pushEvent('achievements://unlocked', ['first_task', 'ten_tasks', 'one_hour', 'first_critical'].map(unlocked));
    const toasts = useToastStore.getState().toasts;
    expect(toasts.map((t) => t.id)).toEqual(['ten_tasks', 'one_hour', 'first_critical']);
    expect(new Set(toasts.map((t) => t.key)).size).toBe(3);
    useToastStore.getState().dismiss(toasts[1].key);
    expect(useToastStore.getState().toasts.map((t) => t.id)).toEqual(['ten_tasks', 'first_critical']);
  });

  it('drive the sign-in state', () => {
    subscribeAppEvents();
    const state = () => {
      const { phase, error, seq } = useSignInStore.getState();
      return { phase, error, seq };
    };
    pushEvent('vel://signin-state', { phase: 'start' });
    expect(state()).toEqual({ phase: 'signing-in', error: null, seq: 0 });
    pushEvent('vel://signin-state', { phase: 'fail' });
    expect(state()).toEqual({ phase: 'failed', error: 'unknown error', seq: 1 });
    pushEvent('vel://signin-state', { phase: 'bogus' });
    pushEvent('vel://signin-state', null);
    expect(state().phase).toBe('failed');
    useSignInStore.getState().dismiss();
    pushEvent('vel://signin-state', { phase: 'fail', error: 'token expired' });
    expect(state()).toEqual({ phase: 'failed', error: 'token expired', seq: 2 });
    pushEvent('vel://signin-state', { phase: 'ok' });
    expect(state()).toEqual({ phase: 'idle', error: null, seq: 3 });
  });
});

describe('api', () => {
  it('leaves undefined arguments out and defaults includeArchived to false', async () => {
    answer('list_tasks', () => []);
    answer('list_projects', () => []);
    await api.tasks.list();
    await api.tasks.list('p1');
    await api.projects.list();
    expect(calls.map((c) => [c.cmd, c.args])).toEqual([
      ['list_tasks', {}],
      ['list_tasks', { projectId: 'p1' }],
      ['list_projects', { includeArchived: false }],
    ]);
  });

  it('rejects with the bare error string', async () => {
    answer('get_analysis', () => {
      throw 'ai.empty_period';
    });
    await expect(api.analysis.get('today')).rejects.toBe('ai.empty_period');
    await expect(api.achievements.get()).rejects.toBe('Command get_system_achievements not found');
  });

  it('names 71 distinct commands', async () => {
    const names = new Set<string>();
    for (const group of Object.values(api)) {
      for (const method of Object.values(group) as ((...a: unknown[]) => Promise<unknown>)[]) {
        resetNative();
        await method('x', 'y', 'z').catch(() => {});
        names.add(calls[0].cmd);
      }
    }
    expect(names.size).toBe(71);
  });
});
