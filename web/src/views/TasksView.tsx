import { useEffect, useMemo, useState } from 'react';
import dayjs from 'dayjs';
import { Plus } from 'lucide-react';
import { ConfirmDialog } from '../components/ConfirmDialog';
import { DropdownSelect } from '../components/DropdownSelect';
import { TaskDialog } from '../components/TaskDialog';
import { TaskRow, TaskTableHeader } from '../components/TaskRow';
import { useLanguageStore } from '../i18n/languageStore';
import { formatWorkHours } from '../lib/format';
import { splitTasksByPeriod, type TaskPeriod } from '../lib/period';
import type { Task, TaskInput } from '../records';
import { useProjectsStore } from '../stores/projects';
import { useTasksStore } from '../stores/tasks';

const createdText = (task: Task) => dayjs(task.createdAt).format('MM-DD HH:mm');

export function TasksView() {
  const t = useLanguageStore((s) => s.t);
  const locale = useLanguageStore((s) => s.locale);
  const tasks = useTasksStore((s) => s.tasks);
  const tasksLoading = useTasksStore((s) => s.loading);
  const loadError = useTasksStore((s) => s.error);
  const projects = useProjectsStore((s) => s.projects);
  const projectsLoading = useProjectsStore((s) => s.loading);

  const [period, setPeriod] = useState<TaskPeriod>('today');
  const [dialogOpen, setDialogOpen] = useState(false);
  const [editing, setEditing] = useState<Task | null>(null);
  const [deleting, setDeleting] = useState<Task | null>(null);
  const [actionError, setActionError] = useState<string | null>(null);

  useEffect(() => {
    void useTasksStore.getState().load();
    void useProjectsStore.getState().load();
  }, []);

  const accepting = useMemo(() => projects.filter((p) => p.status === 'active' || p.status === 'live'), [projects]);
  const { pending, done } = useMemo(
    () => splitTasksByPeriod(tasks, accepting.map((p) => p.id), period, new Date()),
    [tasks, accepting, period],
  );
  const canAdd = accepting.length > 0;
  const doneMinutes = done.reduce((sum, task) => sum + task.actualScore, 0);

  const reload = () => useTasksStore.getState().load();

  async function run(action: () => Promise<unknown>): Promise<boolean> {
    try {
      await action();
      await reload();
      setActionError(null);
      return true;
    } catch (e) {
      setActionError(String(e));
      return false;
    }
  }

  const toggle = (task: Task) => void run(() => useTasksStore.getState().toggleDone(task.id, task.status !== 'done'));

  const openDialog = (task: Task | null) => {
    setEditing(task);
    setDialogOpen(true);
  };
  const closeDialog = () => {
    setDialogOpen(false);
    setEditing(null);
  };
  const save = async (input: TaskInput) => {
    const store = useTasksStore.getState();
    if (await run(() => (editing ? store.update(editing.id, input) : store.create(input)))) closeDialog();
  };
  const confirmDelete = async () => {
    const task = deleting;
    if (!task) return;
    await run(() => useTasksStore.getState().remove(task.id));
    setDeleting(null);
  };

  const banner = loadError ?? actionError;
  const rowFor = (task: Task) => (
    <TaskRow
      key={task.id}
      task={task}
      canToggle
      showProject
      timeText={createdText(task)}
      onToggle={() => toggle(task)}
      onEdit={() => openDialog(task)}
      onDelete={() => setDeleting(task)}
    />
  );

  return (
    <div className="mx-auto max-w-4xl space-y-6 p-8">
      <header className="space-y-2">
        <div className="flex items-center justify-between gap-4">
          <h1 className="text-2xl font-bold">{t('tasks.title')}</h1>
          <div className="flex items-center gap-2">
            <DropdownSelect<TaskPeriod>
              className="w-36"
              value={period}
              onChange={setPeriod}
              options={[
                { value: 'today', label: t('tasks.todayFilter') },
                { value: 'week', label: t('tasks.weekFilter') },
              ]}
            />
            <button
              type="button"
              disabled={!canAdd}
              title={canAdd ? t('common.addTask') : t('tasks.addDisabledHint')}
              onClick={() => openDialog(null)}
              className="flex h-9 items-center gap-1.5 rounded-md bg-primary px-3 text-sm whitespace-nowrap text-primary-foreground hover:bg-primary/90 disabled:cursor-not-allowed disabled:opacity-50"
            >
              <Plus className="size-4" /> {t('common.addTask')}
            </button>
          </div>
        </div>
        {!canAdd && <p className="text-sm text-muted-foreground">{t('tasks.noActiveProject')}</p>}
      </header>

      {banner && (
        <div role="alert" className="rounded-md border border-destructive/40 bg-destructive/10 px-4 py-2 text-sm text-destructive">
          {banner}
        </div>
      )}

      <section className="rounded-lg border bg-card p-4" data-testid="pending-section">
        <h2 className="mb-3 font-semibold">{t('tasks.pending', { count: pending.length })}</h2>
        {tasksLoading || projectsLoading ? (
          <p className="text-sm text-muted-foreground">{t('common.loading')}</p>
        ) : pending.length === 0 ? (
          <p className="text-sm text-muted-foreground">{t('tasks.noPending')}</p>
        ) : (
          <div>
            <TaskTableHeader />
            {pending.map(rowFor)}
          </div>
        )}
      </section>

      <section className="rounded-lg border bg-card p-4" data-testid="done-section">
        <h2 className="mb-3 font-semibold">
          {t(period === 'today' ? 'tasks.doneToday' : 'tasks.doneThisWeek')}（{done.length}）· {t('common.totalWorkHours')}{' '}
          {formatWorkHours(doneMinutes, locale)}
        </h2>
        {done.length === 0 ? (
          <p className="text-sm text-muted-foreground">{t('tasks.noDoneInPeriod')}</p>
        ) : (
          <div>{done.map(rowFor)}</div>
        )}
      </section>

      <TaskDialog
        open={dialogOpen}
        title={editing ? t('common.editTask') : t('common.addTask')}
        projects={accepting}
        initial={editing}
        defaultProjectId={accepting[0]?.id ?? ''}
        error={dialogOpen ? actionError : null}
        onClose={closeDialog}
        onSubmit={(input) => void save(input)}
      />
      <ConfirmDialog
        open={deleting !== null}
        title={t('common.deleteTask')}
        description={t('tasks.deleteTaskConfirm', { name: deleting?.name ?? '' })}
        confirmText={t('common.delete')}
        danger
        onConfirm={() => void confirmDelete()}
        onCancel={() => setDeleting(null)}
      />
    </div>
  );
}
