import { create } from 'zustand';
import { api } from '../api';
import type { Project, ProjectInput } from '../records';

export interface ProjectsState {
  projects: Project[];
  loading: boolean;
  error: string | null;
  includeArchived: boolean;
  load: (includeArchived?: boolean) => Promise<void>;
  create: (input: ProjectInput) => Promise<Project>;
  update: (id: string, input: ProjectInput) => Promise<Project>;
  remove: (id: string) => Promise<void>;
  move: (id: string, direction: 'up' | 'down') => Promise<void>;
  launch: (id: string, date?: string | null) => Promise<void>;
  unlaunch: (id: string) => Promise<void>;
  setLaunchDate: (id: string, date: string) => Promise<void>;
  archive: (id: string) => Promise<void>;
  reactivate: (id: string) => Promise<void>;
}

/** The shared project list in the core's order. Every change awaits its
 *  command, then reloads with the last `includeArchived` choice; a failing
 *  command skips the reload and rejects with its error text. */
export const useProjectsStore = create<ProjectsState>()((set, get) => {
  async function change<T>(run: () => Promise<unknown>): Promise<T> {
    const result = (await run()) as T;
    await get().load(get().includeArchived);
    return result;
  }
  return {
    projects: [],
    loading: false,
    error: null,
    includeArchived: false,
    load: async (includeArchived = false) => {
      set({ loading: true, error: null, includeArchived });
      try {
        const projects = (await api.projects.list(includeArchived)) as Project[];
        set({ projects, loading: false });
      } catch (e) {
        set({ error: String(e), loading: false });
      }
    },
    create: (input) => change<Project>(() => api.projects.create(input)),
    update: (id, input) => change<Project>(() => api.projects.update(id, input)),
    remove: (id) => change<void>(() => api.projects.remove(id)),
    move: (id, direction) => change<void>(() => api.projects.move(id, direction)),
    launch: (id, date) => change<void>(() => api.projects.launch(id, date ?? null)),
    unlaunch: (id) => change<void>(() => api.projects.unlaunch(id)),
    setLaunchDate: (id, date) => change<void>(() => api.projects.setLaunchDate(id, date)),
    archive: (id) => change<void>(() => api.projects.archive(id)),
    reactivate: (id) => change<void>(() => api.projects.reactivate(id)),
  };
});
