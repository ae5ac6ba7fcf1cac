// The page's two event subscriptions, made once per page load.
import { listenEvent } from './api';
import { useSignInStore } from './stores/signIn';
import { useToastStore, type UnlockedAchievement } from './stores/toast';

let subscribed = false;

export function subscribeAppEvents(): void {
  if (subscribed) return;
  subscribed = true;
  void listenEvent<unknown>('achievements://unlocked', ({ payload }) => {
    if (Array.isArray(payload) && payload.length > 0) {
      useToastStore.getState().push(payload as UnlockedAchievement[]);
    }
  });
  void listenEvent<unknown>('vel://signin-state', ({ payload }) => {
    if (!payload || typeof payload !== 'object') return;
    const { phase, error } = payload as { phase?: unknown; error?: unknown };
    const store = useSignInStore.getState();
    if (phase === 'start') store.start();
    else if (phase === 'ok') store.ok();
    else if (phase === 'fail') store.fail(error == null ? 'unknown error' : String(error));
  });
}
