import { Check, Pencil, Trash2 } from 'lucide-react';
import { useLanguageStore } from '../i18n/languageStore';
import { formatScore } from '../lib/format';
import { valueStyle } from '../lib/values';
import type { Task } from '../records';
import { ProjectIcon } from './ProjectIcon';
import { ValueBadge } from './ValueBadge';

export interface TaskRowProps {
  task: Task;
  canToggle: boolean;
  onToggle: () => void;
  onEdit: () => void;
  onDelete: () => void;
  showProject?: boolean;
  timeText?: string;
  hideToggle?: boolean;
  hideActions?: boolean;
}

/** One task on one line: done box, name, project, value, score, time, actions. */
export function TaskRow({
  task,
  canToggle,
  onToggle,
  onEdit,
  onDelete,
  showProject = false,
  timeText,
  hideToggle = false,
  hideActions = false,
}: TaskRowProps) {
  const t = useLanguageStore((s) => s.t);
  const done = task.status === 'done';
  const toggleLabel = done ? t('row.undoDone') : t('row.markDone');
  return (
    <div data-testid="task-row" className="group flex items-center gap-3 rounded-md px-2 py-2 hover:bg-accent/50">
      {!hideToggle && (
        <button
          type="button"
          title={toggleLabel}
          aria-label={toggleLabel}
          disabled={!canToggle}
          onClick={onToggle}
          className={`flex size-5 shrink-0 items-center justify-center rounded border-2 transition-colors disabled:cursor-not-allowed disabled:opacity-40 ${
            done ? 'border-primary bg-primary text-primary-foreground' : 'border-muted-foreground/50 hover:border-primary'
          }`}
        >
          {done && <Check className="size-3.5" strokeWidth={3} />}
        </button>
      )}
      <span className={`min-w-0 flex-1 truncate text-sm ${done ? 'text-muted-foreground line-through' : ''}`}>
        {task.name}
      </span>
      {showProject && (
        <span className="flex w-32 shrink-0 items-center gap-1.5 text-xs text-muted-foreground">
          <ProjectIcon icon={task.projectIcon ?? '📁'} className="size-4" />
          <span className="truncate">{task.projectName ?? t('common.unknownProject')}</span>
        </span>
      )}
      <span className="w-16 shrink-0">
        <ValueBadge value={task.value} />
      </span>
      <span className={`w-14 shrink-0 text-right text-sm font-bold ${valueStyle(task.value).score}`}>
        {formatScore(task.actualScore)}
      </span>
      {timeText !== undefined && (
        <span className="w-24 shrink-0 text-right text-xs text-muted-foreground tabular-nums">{timeText}</span>
      )}
      {!hideActions && (
        <span className="flex w-16 shrink-0 justify-end gap-1 opacity-0 transition-opacity group-hover:opacity-100 focus-within:opacity-100">
          <button
            type="button"
            title={t('common.edit')}
            aria-label={t('common.edit')}
            onClick={onEdit}
            className="rounded p-1 text-muted-foreground hover:bg-accent hover:text-foreground"
          >
            <Pencil className="size-4" />
          </button>
          <button
            type="button"
            title={t('common.delete')}
            aria-label={t('common.delete')}
            onClick={onDelete}
            className="rounded p-1 text-muted-foreground hover:bg-destructive/10 hover:text-destructive"
          >
            <Trash2 className="size-4" />
          </button>
        </span>
      )}
    </div>
  );
}

/** Column titles matching `TaskRow` with project and time columns. */
export function TaskTableHeader() {
  const t = useLanguageStore((s) => s.t);
  return (
    <div className="flex items-center gap-3 px-2 pb-1 text-xs text-muted-foreground">
      <span className="w-5 shrink-0" />
      <span className="min-w-0 flex-1">{t('table.taskName')}</span>
      <span className="w-32 shrink-0">{t('table.project')}</span>
      <span className="w-16 shrink-0">{t('table.value')}</span>
      <span className="w-14 shrink-0 text-right">{t('table.score')}</span>
      <span className="w-24 shrink-0 text-right">{t('table.createdAt')}</span>
      <span className="w-16 shrink-0" />
    </div>
  );
}
