import { useEffect, useState, type FormEvent, type ReactNode } from 'react';
import { useLanguageStore } from '../i18n/languageStore';
import { TASK_VALUES, VALUE_STYLE } from '../lib/values';
import type { Project, Task, TaskInput, TaskValue } from '../records';
import { DropdownSelect } from './DropdownSelect';
import { Modal } from './Modal';
import { ProjectIcon } from './ProjectIcon';

export interface TaskDialogProps {
  open: boolean;
  title: ReactNode;
  projects: Project[];
  initial: Task | null;
  defaultProjectId: string;
  error: string | null;
  onClose: () => void;
  onSubmit: (input: TaskInput) => void;
}

/** The score field's text as a score: at least 1; empty or no number counts as 1. */
export function scoreFromText(text: string): number {
  const n = Number(text.trim());
  return Number.isNaN(n) ? 1 : Math.max(1, n);
}

const fieldClass =
  'w-full rounded-md border border-input bg-background px-3 py-2 text-sm outline-none focus:ring-2 focus:ring-ring/50';

/** The form for a new or an edited task. It never closes itself: the owner
 *  closes it when the save succeeds. */
export function TaskDialog({ open, title, projects, initial, defaultProjectId, error, onClose, onSubmit }: TaskDialogProps) {
  const t = useLanguageStore((s) => s.t);
  const [name, setName] = useState('');
  const [projectId, setProjectId] = useState('');
  const [value, setValue] = useState<TaskValue>('normal');
  const [scoreText, setScoreText] = useState('1');
  const [description, setDescription] = useState('');

  useEffect(() => {
    if (!open) return;
    setName(initial?.name ?? '');
    setProjectId(initial?.projectId ?? defaultProjectId);
    setValue(initial?.value ?? 'normal');
    setScoreText(String(initial?.score ?? 1));
    setDescription(initial?.description ?? '');
  }, [open, initial, defaultProjectId]);

  const canSave = name.trim() !== '' && projectId !== '';

  const submit = (e: FormEvent) => {
    e.preventDefault();
    if (name.trim() === '') return;
    onSubmit({ name: name.trim(), projectId, value, score: scoreFromText(scoreText), description });
  };

  const options = projects.map((p) => ({
    value: p.id,
    label: (
      <>
        <ProjectIcon icon={p.icon} className="size-4" />
        <span className="truncate">{p.name}</span>
      </>
    ),
  }));

  return (
    <Modal open={open} onClose={onClose} title={title}>
      <form onSubmit={submit} noValidate className="space-y-4">
        <label className="block space-y-1.5">
          <span className="text-sm font-medium">{t('taskForm.name')}</span>
          <input
            autoFocus
            value={name}
            onChange={(e) => setName(e.target.value)}
            placeholder={t('taskForm.namePlaceholder')}
            className={fieldClass}
          />
        </label>
        <div className="space-y-1.5">
          <span className="text-sm font-medium">{t('taskForm.project')}</span>
          <DropdownSelect
            value={projectId}
            options={options}
            onChange={setProjectId}
            placeholder={t('taskForm.projectPlaceholder')}
          />
        </div>
        <div className="space-y-1.5">
          <span className="text-sm font-medium">{t('taskForm.value')}</span>
          <div className="grid grid-cols-3 gap-2">
            {TASK_VALUES.map((v) => {
              const { icon: Icon, badge } = VALUE_STYLE[v];
              const chosen = v === value;
              return (
                <button
                  key={v}
                  type="button"
                  aria-pressed={chosen}
                  onClick={() => setValue(v)}
                  className={`flex items-center justify-center gap-1.5 rounded-md border px-3 py-2 text-sm transition-colors ${
                    chosen ? `${badge} border-current font-medium` : 'hover:bg-accent'
                  }`}
                >
                  <Icon className="size-4" />
                  {t(`value.${v}`)}
                </button>
              );
            })}
          </div>
        </div>
        <label className="block space-y-1.5">
          <span className="text-sm font-medium">{t('taskForm.score')}</span>
          <input
            type="number"
            min={1}
            value={scoreText}
            onChange={(e) => setScoreText(e.target.value)}
            className={fieldClass}
          />
        </label>
        <label className="block space-y-1.5">
          <span className="text-sm font-medium">{t('taskForm.description')}</span>
          <textarea
            value={description}
            onChange={(e) => setDescription(e.target.value)}
            placeholder={t('taskForm.descriptionPlaceholder')}
            className={`${fieldClass} min-h-20 resize-y`}
          />
        </label>
        {error && <p className="text-sm text-destructive">{error}</p>}
        <div className="flex justify-end gap-2 pt-2">
          <button
            type="button"
            onClick={onClose}
            className="rounded-md border px-4 py-2 text-sm hover:bg-accent hover:text-accent-foreground"
          >
            {t('common.cancel')}
          </button>
          <button
            type="submit"
            disabled={!canSave}
            className="rounded-md bg-primary px-4 py-2 text-sm text-primary-foreground hover:bg-primary/90 disabled:pointer-events-none disabled:opacity-50"
          >
            {t('common.save')}
          </button>
        </div>
      </form>
    </Modal>
  );
}
