// The command table: every named command the page sends, with its argument keys.
import { invoke, listen } from './bridge';

type Args = Record<string, unknown>;

/** Sends one command. Arguments left undefined are left out of the object. */
export function invokeCommand<T = unknown>(name: string, args: Args = {}): Promise<T> {
  const clean: Args = {};
  for (const [k, v] of Object.entries(args)) if (v !== undefined) clean[k] = v;
  return invoke<T>(name, clean);
}

export interface TallyEvent<P = unknown> {
  event: string;
  payload: P;
}

let nextHandler = 1;

/** Subscribes to an event pushed by the native side; completes with a stop function. */
export async function listenEvent<P = unknown>(
  event: string,
  handler: (e: TallyEvent<P>) => void,
): Promise<() => void> {
  const stopLocal = listen(event, (payload) => handler({ event, payload: payload as P }));
  const handlerId = nextHandler++;
  let eventId: unknown = null;
  try {
    eventId = await invoke('plugin:event|listen', { event, target: { kind: 'Any' }, handler: handlerId });
  } catch {
    // Delivery does not depend on the registration; the local listener stays.
  }
  return () => {
    stopLocal();
    invoke('plugin:event|unlisten', { event, eventId }).catch(() => {});
  };
}

const c = invokeCommand;

export const api = {
  tasks: {
    list: (projectId?: string) => c('list_tasks', { projectId }),
    create: (input: unknown) => c('create_task', { input }),
    update: (id: string, input: unknown) => c('update_task', { id, input }),
    remove: (id: string) => c('delete_task', { id }),
    toggleDone: (id: string, done: boolean) => c('toggle_task_done', { id, done }),
  },
  projects: {
    list: (includeArchived = false) => c('list_projects', { includeArchived }),
    create: (input: unknown) => c('create_project', { input }),
    update: (id: string, input: unknown) => c('update_project', { id, input }),
    remove: (id: string) => c('delete_project', { id }),
    move: (id: string, direction: string) => c('move_project', { id, direction }),
    setCore: (id: string, core: boolean) => c('set_core_project', { id, core }),
    launch: (id: string, date: string | null = null) => c('launch_project', { id, date }),
    unlaunch: (id: string) => c('unlaunch_project', { id }),
    setLaunchDate: (id: string, date: string) => c('set_launch_date', { id, date }),
    archive: (id: string) => c('archive_project', { id }),
    reactivate: (id: string) => c('reactivate_project', { id }),
    detail: (id: string) => c('get_project_detail', { id }),
  },
  analysis: {
    get: (period: string) => c('get_analysis', { period }),
    analyze: (period: string) => c('analyze_period', { period }),
  },
  ai: {
    analyzeProject: (projectId: string) => c('analyze_project', { projectId }),
    listProjectLogs: (projectId: string) => c('list_project_logs', { projectId }),
    getProjectLog: (projectId: string, logDate: string) => c('get_project_log', { projectId, logDate }),
  },
  settings: {
    getDeepseekConfig: () => c('get_deepseek_config'),
    setDeepseekConfig: (input: unknown) => c('set_deepseek_config', { input }),
    testConnection: () => c('test_deepseek_connection'),
    getLanguage: () => c('get_language'),
    setLanguage: (lang: string) => c('set_language', { lang }),
    getSystemLocale: () => c('get_system_locale'),
  },
  backup: {
    export: () => c('export_data'),
    pickFile: () => c('pick_backup_file'),
    preview: (path: string) => c('preview_import', { path }),
    import: (path: string, mode: string) => c('import_data', { path, mode }),
    clear: () => c('clear_all_data'),
  },
  vel: {
    isVelBuild: () => c('is_vel_build'),
    status: () => c('vel_status'),
    setServer: (url: string) => c('vel_set_server', { url }),
    openWebsite: () => c('vel_open_website'),
    register: (email: string, password: string, e2e: boolean) => c('vel_register', { email, password, e2e }),
    verify: (email: string, code: string) => c('vel_verify', { email, code }),
    login: (email: string, password: string) => c('vel_login', { email, password }),
    unlock: (password: string) => c('vel_unlock', { password }),
    logout: () => c('vel_logout'),
    backupNow: () => c('vel_backup_now'),
    listBackups: () => c('vel_list_backups'),
    restoreLatest: () => c('vel_restore_latest'),
    getProfile: () => c('vel_get_profile'),
    setProfile: (nickname: string | null, avatar: string | null) => c('vel_set_profile', { nickname, avatar }),
    getSoulNotes: (locale: string) => c('vel_get_soul_notes', { locale }),
    setSoulNotesConfig: (enabled: boolean, intervalSecs: number) =>
      c('vel_set_soul_notes_config', { enabled, intervalSecs }),
    addSoulNote: (text: string) => c('vel_add_soul_note', { text }),
    updateSoulNote: (id: string, text: string) => c('vel_update_soul_note', { id, text }),
    deleteSoulNote: (id: string) => c('vel_delete_soul_note', { id }),
    getAiOfficial: () => c('vel_get_ai_official'),
    setAiOfficial: (enabled: boolean) => c('vel_set_ai_official', { enabled }),
    getAiQuota: () => c('vel_get_ai_quota'),
    getAiPersonalization: () => c('vel_get_ai_personalization'),
    setAiPersonalization: (data: unknown) => c('vel_set_ai_personalization', { data }),
    getWebdavConfig: () => c('vel_get_webdav_config'),
    setWebdavConfig: (data: unknown) => c('vel_set_webdav_config', { data }),
    testWebdav: (data: unknown) => c('vel_test_webdav', { data }),
    webdavBackupNow: () => c('vel_webdav_backup_now'),
    webdavListBackups: () => c('vel_webdav_list_backups'),
    webdavRestoreLatest: () => c('vel_webdav_restore_latest'),
    listDevices: () => c('vel_list_devices'),
    revokeDevice: (deviceId: string) => c('vel_revoke_device', { deviceId }),
    getWorkSchedule: () => c('vel_get_work_schedule'),
    setWorkSchedule: (data: unknown) => c('vel_set_work_schedule', { data }),
  },
  icons: {
    pick: () => c('pick_project_icon'),
    preview: (path: string) => c('load_project_icon_preview', { path }),
    crop: (path: string, input: unknown) => c('crop_project_icon', { path, input }),
  },
  achievements: {
    get: () => c('get_system_achievements'),
  },
} as const;
