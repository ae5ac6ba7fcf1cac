// Records as the core sends them (camelCase JSON).

export type TaskValue = 'normal' | 'important' | 'critical';
export type TaskStatus = 'pending' | 'done';
export type ProjectStatus = 'active' | 'live' | 'archived';

export interface Task {
  id: string;
  projectId: string;
  name: string;
  description: string;
  value: TaskValue;
  score: number;
  status: TaskStatus;
  createdAt: string;
  updatedAt: string;
  completedAt: string | null;
  actualScore: number;
  /** Only in task lists that join the project. */
  projectName?: string;
  projectIcon?: string;
}

export interface TaskInput {
  name: string;
  projectId: string;
  value: TaskValue;
  score: number;
  description: string;
}

export interface Project {
  id: string;
  name: string;
  icon: string;
  description: string;
  priority: number;
  status: ProjectStatus;
  isDefault: boolean;
  isCore: boolean;
  createdAt: string;
  updatedAt: string;
  launchedAt: string | null;
  archivedAt: string | null;
  archivedFromStatus: string | null;
  totalScore: number;
}

export interface ProjectInput {
  name: string;
  icon: string;
  description: string;
}

export interface DailyGroup {
  date: string;
  tasks: Task[];
  score: number;
}

export interface ProjectDetail {
  project: Project;
  pendingTasks: Task[];
  doneGroups: DailyGroup[];
}

export interface AiLogMeta {
  logDate: string;
  filePath: string;
  createdAt: string;
}

export interface AiLogEntry {
  projectId: string;
  logDate: string;
  content: string;
  createdAt: string;
}
