import { create } from 'zustand';
import { api } from '../api';
import type { Task, TaskInput } from '../records';

export interface TasksState {
  tasks: Task[];
  loading: boolean;
  error: string | null;
  load: (projectId?: string) => Promise<void>;
  create: (input: TaskInput) => Promise<Task>;
  update: (id: string, input: TaskInput) => Promise<Task>;
  remove: (id: string) => Promise<void>;
  toggleDone: (id: string, done: boolean) => Promise<Task>;
}

const replace = (tasks: Task[], task: Task) => tasks.map((t) => (t.id === task.id ? task : t));

/** The shared task list. A failing change leaves the store as it was and
 *  rejects with the command's error text. */
export const useTasksStore = create<TasksState>()((set) => ({
  tasks: [],
  loading: false,
  error: null,
  load: async (projectId) => {
    set({ loading: true, error: null });
    try {
      const tasks = (await api.tasks.list(projectId)) as Task[];
      set({ tasks, loading: false });
    } catch (e) {
      set({ error: String(e), loading: false });
    }
  },
  create: async (input) => {
    const task = (await api.tasks.create(input)) as Task;
    set((s) => ({ tasks: [...s.tasks, task], error: null }));
    return task;
  },
  update: async (id, input) => {
    const task = (await api.tasks.update(id, input)) as Task;
    set((s) => ({ tasks: replace(s.tasks, task), error: null }));
    return task;
  },
  remove: async (id) => {
    await api.tasks.remove(id);
    set((s) => ({ tasks: s.tasks.filter((t) => t.id !== id), error: null }));
  },
  toggleDone: async (id, done) => {
    const task = (await api.tasks.toggleDone(id, done)) as Task;
    set((s) => ({ tasks: replace(s.tasks, task), error: null }));
    return task;
  },
}));
