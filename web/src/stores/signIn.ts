import { create } from 'zustand';

export type SignInPhase = 'idle' | 'signing-in' | 'failed';

export interface SignInState {
  phase: SignInPhase;
  error: string | null;
  /** Raised at every end of a sign-in, successful or not. */
  seq: number;
  start: () => void;
  ok: () => void;
  fail: (error: string) => void;
  dismiss: () => void;
}

export const useSignInStore = create<SignInState>()((set) => ({
  phase: 'idle',
  error: null,
  seq: 0,
  start: () => set({ phase: 'signing-in', error: null }),
  ok: () => set((s) => ({ phase: 'idle', error: null, seq: s.seq + 1 })),
  fail: (error) => set((s) => ({ phase: 'failed', error, seq: s.seq + 1 })),
  dismiss: () => set({ phase: 'idle', error: null }),
}));
