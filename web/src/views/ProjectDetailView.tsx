import { useCallback, useEffect, useState, type ReactNode } from 'react';
import { useNavigate, useParams } from 'react-router';
import {
  Archive,
  CalendarClock,
  ChevronLeft,
  Pencil,
  Plus,
  Rocket,
  Sparkles,
  Star,
  StarOff,
  Trash2,
  Undo2,
} from 'lucide-react';
import { api } from '../api';
import { ConfirmDialog } from '../components/ConfirmDialog';
import { LaunchDateDialog } from '../components/LaunchDateDialog';
import { MarkdownView } from '../components/MarkdownView';
import { ProjectDialog } from '../components/ProjectDialog';
import { ProjectIcon } from '../components/ProjectIcon';
import { TaskDialog } from '../components/TaskDialog';
import { TaskRow } from '../components/TaskRow';
import { useLanguageStore } from '../i18n/languageStore';
import { translateError } from '../i18n/translate';
import { formatScore } from '../lib/format';
import type { AiLogEntry, AiLogMeta, ProjectDetail, ProjectInput, Task, TaskInput } from '../records';

type LaunchMode = 'closed' | 'launch' | 'edit';

const iconButton =
  'flex h-9 items-center justify-center gap-1.5 rounded-md border px-2.5 text-sm hover:bg-accent hover:text-accent-foreground';

function Badge({ className, children }: { className: string; children: ReactNode }) {
  return (
    <span className={`inline-flex items-center gap-1 rounded-full px-2 py-0.5 text-xs font-medium whitespace-nowrap ${className}`}>
      {children}
    </span>
  );
}

export function ProjectDetailView() {
  const t = useLanguageStore((s) => s.t);
  const navigate = useNavigate();
  const id = useParams().id ?? '';

  const [detail, setDetail] = useState<ProjectDetail | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [taskDialogOpen, setTaskDialogOpen] = useState(false);
  const [editingTask, setEditingTask] = useState<Task | null>(null);
  const [deletingTask, setDeletingTask] = useState<Task | null>(null);
  const [projectDialogOpen, setProjectDialogOpen] = useState(false);
  const [archiveOpen, setArchiveOpen] = useState(false);
  const [deleteOpen, setDeleteOpen] = useState(false);
  const [launchMode, setLaunchMode] = useState<LaunchMode>('closed');
  const [logs, setLogs] = useState<AiLogMeta[]>([]);
  const [shownLog, setShownLog] = useState<{ date: string; content: string } | null>(null);
  const [generating, setGenerating] = useState(false);

  const load = useCallback(async () => {
    try {
      setDetail((await api.projects.detail(id)) as ProjectDetail);
      setError(null);
    } catch (e) {
      setError(String(e));
    }
  }, [id]);

  const loadLogs = useCallback(async () => {
    try {
      setLogs((await api.ai.listProjectLogs(id)) as AiLogMeta[]);
    } catch {
      // A missing log list is not worth a banner: the section just shows none.
      setLogs([]);
    }
  }, [id]);

  useEffect(() => {
    setDetail(null);
    setError(null);
    setShownLog(null);
    setLogs([]);
    void load();
    void loadLogs();
  }, [load, loadLogs]);

  /** Runs a change and reloads. `close` runs after success, and after a
   *  failure too unless `keepOpenOnError` (failed saves keep their dialog). */
  async function change(run: () => Promise<unknown>, close?: () => void, keepOpenOnError = false) {
    try {
      await run();
      close?.();
      await load();
    } catch (e) {
      setError(String(e));
      if (!keepOpenOnError) close?.();
    }
  }

  if (!detail) {
    return (
      <div className="mx-auto max-w-3xl p-8">
        <p className={`text-sm ${error ? 'text-destructive' : 'text-muted-foreground'}`}>{error ?? t('common.loading')}</p>
      </div>
    );
  }

  const { project, pendingTasks, doneGroups } = detail;
  const launched = project.status === 'live';
  const archived = project.status === 'archived';
  const editable = !archived;

  const openTaskDialog = (task: Task | null) => {
    setEditingTask(task);
    setTaskDialogOpen(true);
  };
  const closeTaskDialog = () => {
    setTaskDialogOpen(false);
    setEditingTask(null);
  };
  const saveTask = (input: TaskInput) =>
    change(
      () => (editingTask ? api.tasks.update(editingTask.id, input) : api.tasks.create(input)),
      closeTaskDialog,
      true,
    );
  const saveProject = (input: ProjectInput) =>
    change(() => api.projects.update(project.id, input), () => setProjectDialogOpen(false), true);
  const confirmLaunch = (date: string) =>
    change(
      () => (launchMode === 'edit' ? api.projects.setLaunchDate(project.id, date) : api.projects.launch(project.id, date)),
      () => setLaunchMode('closed'),
    );
  const deleteProject = async () => {
    try {
      await api.projects.remove(project.id);
      setDeleteOpen(false);
      navigate('/projects');
    } catch (e) {
      setError(String(e));
      setDeleteOpen(false);
    }
  };

  const generateReview = async () => {
    setGenerating(true);
    setError(null);
    try {
      const entry = (await api.ai.analyzeProject(project.id)) as AiLogEntry;
      setShownLog({ date: entry.logDate, content: entry.content });
      void loadLogs();
    } catch (e) {
      setError(translateError(t, e));
    } finally {
      setGenerating(false);
    }
  };
  const showLog = async (date: string) => {
    try {
      const content = (await api.ai.getProjectLog(project.id, date)) as string;
      setShownLog({ date, content });
    } catch (e) {
      setError(String(e));
    }
  };

  const rowFor = (task: Task) => (
    <TaskRow
      key={task.id}
      task={task}
      canToggle={editable}
      onToggle={() => void change(() => api.tasks.toggleDone(task.id, task.status !== 'done'))}
      onEdit={() => openTaskDialog(task)}
      onDelete={() => setDeletingTask(task)}
    />
  );

  return (
    <div className="mx-auto max-w-3xl space-y-6 p-8">
      <button
        type="button"
        onClick={() => navigate('/projects')}
        className="flex items-center gap-1 text-sm text-muted-foreground hover:text-foreground"
      >
        <ChevronLeft className="size-4" /> {t('detail.back')}
      </button>

      <header className="flex items-start justify-between gap-4">
        <div className="flex min-w-0 items-start gap-4">
          <ProjectIcon icon={project.icon} className="size-10" />
          <div className="min-w-0 space-y-1.5">
            <div className="flex flex-wrap items-center gap-2">
              <h1 className="truncate text-2xl font-bold">{project.name}</h1>
              {project.isCore && (
                <Badge className="bg-amber-500/15 text-amber-600 dark:text-amber-400">
                  <Star className="size-3 fill-current" /> {t('projects.core')}
                </Badge>
              )}
              {archived && <Badge className="bg-muted text-muted-foreground">{t('detail.archived')}</Badge>}
              {launched && (
                <Badge className="bg-emerald-500/15 text-emerald-600 dark:text-emerald-400">
                  <Rocket className="size-3" /> {t('detail.live')}
                </Badge>
              )}
            </div>
            {project.description !== '' && (
              <p className="text-sm whitespace-pre-wrap text-muted-foreground">{project.description}</p>
            )}
            <p className="text-sm">
              {t('common.totalScore')} <strong className="text-base">{formatScore(project.totalScore)}</strong>
            </p>
          </div>
        </div>
        <div className="flex shrink-0 flex-wrap justify-end gap-2">
          {editable && !project.isCore && (
            <button
              type="button"
              title={t('detail.markCoreHint')}
              className={iconButton}
              onClick={() => void change(() => api.projects.setCore(project.id, true))}
            >
              <Star className="size-4" /> {t('detail.markCore')}
            </button>
          )}
          {editable && project.isCore && (
            <button
              type="button"
              title={t('detail.unmarkCoreHint')}
              className={`${iconButton} border-amber-500/60 text-amber-600 dark:text-amber-400`}
              onClick={() => void change(() => api.projects.setCore(project.id, false))}
            >
              <StarOff className="size-4" /> {t('detail.unmarkCore')}
            </button>
          )}
          {editable && (
            <button
              type="button"
              title={t('common.editProject')}
              aria-label={t('common.editProject')}
              className={iconButton}
              onClick={() => setProjectDialogOpen(true)}
            >
              <Pencil className="size-4" />
            </button>
          )}
          {editable &&
            (launched ? (
              <button
                type="button"
                title={t('detail.unlaunch')}
                aria-label={t('detail.unlaunch')}
                className={iconButton}
                onClick={() => void change(() => api.projects.unlaunch(project.id))}
              >
                <Undo2 className="size-4" />
              </button>
            ) : (
              <button
                type="button"
                title={t('detail.launch')}
                aria-label={t('detail.launch')}
                className={iconButton}
                onClick={() => setLaunchMode('launch')}
              >
                <Rocket className="size-4" />
              </button>
            ))}
          {launched && (
            <button
              type="button"
              title={t('detail.editLaunchDate')}
              aria-label={t('detail.editLaunchDate')}
              className={iconButton}
              onClick={() => setLaunchMode('edit')}
            >
              <CalendarClock className="size-4" />
            </button>
          )}
          {!archived && (
            <button
              type="button"
              title={t('detail.archive')}
              aria-label={t('detail.archive')}
              className={iconButton}
              onClick={() => setArchiveOpen(true)}
            >
              <Archive className="size-4" />
            </button>
          )}
          {archived && (
            <button
              type="button"
              className="h-9 rounded-md bg-primary px-4 text-sm text-primary-foreground hover:bg-primary/90"
              onClick={() => void change(() => api.projects.reactivate(project.id))}
            >
              {t('detail.reactivate')}
            </button>
          )}
          {editable && (
            <button
              type="button"
              title={t('detail.deleteProject')}
              aria-label={t('detail.deleteProject')}
              className={`${iconButton} hover:border-destructive/50 hover:text-destructive`}
              onClick={() => setDeleteOpen(true)}
            >
              <Trash2 className="size-4" />
            </button>
          )}
        </div>
      </header>

      {error && (
        <div role="alert" className="rounded-md border border-destructive/40 bg-destructive/10 px-4 py-2 text-sm text-destructive">
          {error}
        </div>
      )}

      <section className="rounded-lg border bg-card p-4" data-testid="pending-section">
        <div className="mb-3 flex items-center justify-between gap-2">
          <h2 className="font-semibold">{t('detail.pendingTasks', { count: pendingTasks.length })}</h2>
          {editable && (
            <button
              type="button"
              onClick={() => openTaskDialog(null)}
              className="flex h-8 items-center gap-1.5 rounded-md bg-primary px-3 text-sm text-primary-foreground hover:bg-primary/90"
            >
              <Plus className="size-4" /> {t('common.addTask')}
            </button>
          )}
        </div>
        {pendingTasks.length === 0 ? (
          <p className="text-sm text-muted-foreground">{editable ? t('detail.noPendingTasks') : t('detail.projectEnded')}</p>
        ) : (
          <div>{pendingTasks.map(rowFor)}</div>
        )}
      </section>

      <section className="rounded-lg border bg-card p-4" data-testid="timeline-section">
        <h2 className="mb-3 font-semibold">{t('detail.timeline')}</h2>
        {doneGroups.length === 0 ? (
          <p className="text-sm text-muted-foreground">{t('detail.noDoneYet')}</p>
        ) : (
          <div className="space-y-4">
            {doneGroups.map((group) => (
              <div key={group.date} data-testid="day-group">
                <div className="mb-1 flex items-baseline gap-3 border-b pb-1">
                  <span className="text-sm font-medium">{group.date}</span>
                  <span className="text-xs text-muted-foreground">
                    {t('detail.groupMeta', { count: group.tasks.length, score: formatScore(group.score) })}
                  </span>
                </div>
                {group.tasks.map(rowFor)}
              </div>
            ))}
          </div>
        )}
      </section>

      <section className="space-y-3 rounded-lg border bg-card p-4" data-testid="review-section">
        <h2 className="flex items-center gap-1.5 font-semibold">
          <Sparkles className="size-4" /> {t('detail.aiReview')}
        </h2>
        <div className="flex flex-wrap items-center gap-3">
          <button
            type="button"
            disabled={generating}
            onClick={() => void generateReview()}
            className="flex h-9 items-center gap-1.5 rounded-md bg-primary px-3 text-sm text-primary-foreground hover:bg-primary/90 disabled:cursor-not-allowed disabled:opacity-60"
          >
            {generating ? (
              t('detail.analyzing')
            ) : (
              <>
                <Sparkles className="size-4" /> {t('detail.generateReview')}
              </>
            )}
          </button>
          <span className="text-xs text-muted-foreground">{t('detail.reviewHint')}</span>
        </div>
        {logs.length > 0 && (
          <div className="flex flex-wrap gap-1.5">
            {logs.map((log) => (
              <button
                key={log.logDate}
                type="button"
                aria-pressed={shownLog?.date === log.logDate}
                onClick={() => void showLog(log.logDate)}
                className={`rounded-md border px-2 py-1 text-xs tabular-nums ${
                  shownLog?.date === log.logDate ? 'border-primary bg-primary text-primary-foreground' : 'hover:bg-accent'
                }`}
              >
                {log.logDate}
              </button>
            ))}
          </div>
        )}
        {shownLog && (
          <div className="space-y-2">
            <p className="text-xs text-muted-foreground">{t('detail.logMeta', { date: shownLog.date })}</p>
            <div className="rounded-md border bg-background p-4" data-testid="review-text">
              <MarkdownView content={shownLog.content} />
            </div>
          </div>
        )}
      </section>

      <TaskDialog
        open={taskDialogOpen}
        title={editingTask ? t('common.editTask') : t('detail.addTaskToProject', { name: project.name })}
        projects={editable ? [project] : []}
        initial={editingTask}
        defaultProjectId={project.id}
        error={taskDialogOpen ? error : null}
        onClose={closeTaskDialog}
        onSubmit={(input) => void saveTask(input)}
      />
      <ProjectDialog
        open={projectDialogOpen}
        title={t('common.editProject')}
        initial={project}
        error={projectDialogOpen ? error : null}
        onClose={() => setProjectDialogOpen(false)}
        onSubmit={(input) => void saveProject(input)}
      />
      <LaunchDateDialog
        open={launchMode !== 'closed'}
        initialDate={launchMode === 'edit' ? (project.launchedAt ?? '').slice(0, 10) : null}
        onClose={() => setLaunchMode('closed')}
        onConfirm={(date) => void confirmLaunch(date)}
      />
      <ConfirmDialog
        open={deletingTask !== null}
        title={t('common.deleteTask')}
        description={t('tasks.deleteTaskConfirm', { name: deletingTask?.name ?? '' })}
        confirmText={t('common.delete')}
        danger
        onConfirm={() => {
          const task = deletingTask;
          if (task) void change(() => api.tasks.remove(task.id), () => setDeletingTask(null));
        }}
        onCancel={() => setDeletingTask(null)}
      />
      <ConfirmDialog
        open={archiveOpen}
        title={t('detail.archiveTitle')}
        description={t('detail.archiveConfirm', { name: project.name })}
        confirmText={t('detail.archive')}
        onConfirm={() => void change(() => api.projects.archive(project.id), () => setArchiveOpen(false))}
        onCancel={() => setArchiveOpen(false)}
      />
      <ConfirmDialog
        open={deleteOpen}
        title={t('detail.deleteProject')}
        description={t('detail.deleteProjectConfirm', { name: project.name })}
        confirmText={t('common.delete')}
        danger
        onConfirm={() => void deleteProject()}
        onCancel={() => setDeleteOpen(false)}
      />
    </div>
  );
}
