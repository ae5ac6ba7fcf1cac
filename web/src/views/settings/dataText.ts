import type { TFunction } from '../../i18n/translate';

export interface ImportPreview {
  projects: number;
  tasks: number;
  reports: number;
  logs: number;
  newProjects: number;
  newTasks: number;
  newReports: number;
  newLogs: number;
}

export interface ImportSummary {
  projectsCreated: number;
  projectsUpdated: number;
  tasksCreated: number;
  tasksUpdated: number;
  reportsCreated: number;
  reportsUpdated: number;
  logsCreated: number;
  logsUpdated: number;
}

/** The message after an import: the counts, directly followed by the refresh note. */
export function importSummaryText(t: TFunction, s: ImportSummary): string {
  return (
    t('settings.importSummary', {
      pc: s.projectsCreated,
      pu: s.projectsUpdated,
      tc: s.tasksCreated,
      tu: s.tasksUpdated,
      rc: s.reportsCreated,
      ru: s.reportsUpdated,
      lc: s.logsCreated,
      lu: s.logsUpdated,
    }) + t('settings.importRefreshNote')
  );
}

/** The clear confirmation accepts only the exact word: same case, nothing trimmed. */
export function clearConfirmed(typed: string, word: string): boolean {
  return typed === word;
}
