import { create } from 'zustand';

export interface UnlockedAchievement {
  id: string;
  icon: string;
  category: string;
}

export interface Toast extends UnlockedAchievement {
  key: number;
}

export const MAX_TOASTS = 3;

let nextKey = 1;

export interface ToastState {
  toasts: Toast[];
  push: (items: UnlockedAchievement[]) => void;
  dismiss: (key: number) => void;
}

export const useToastStore = create<ToastState>()((set) => ({
  toasts: [],
  push: (items) => {
    if (items.length === 0) return;
    const added = items.map((a) => ({ key: nextKey++, id: a.id, icon: a.icon, category: a.category }));
    set((s) => ({ toasts: [...s.toasts, ...added].slice(-MAX_TOASTS) }));
  },
  dismiss: (key) => set((s) => ({ toasts: s.toasts.filter((t) => t.key !== key) })),
}));
