import { useEffect, useState } from 'react';
import { useNavigate } from 'react-router';
import {
  ArrowDown,
  ArrowUp,
  ChevronDown,
  ChevronRight,
  FolderPlus,
  Pencil,
  Rocket,
  RotateCcw,
  Star,
  Undo2,
} from 'lucide-react';
import { ConfirmDialog } from '../components/ConfirmDialog';
import { LaunchDateDialog } from '../components/LaunchDateDialog';
import { ProjectDialog } from '../components/ProjectDialog';
import { ProjectIcon } from '../components/ProjectIcon';
import { useLanguageStore } from '../i18n/languageStore';
import { formatWorkHours } from '../lib/format';
import type { Project, ProjectInput } from '../records';
import { useProjectsStore } from '../stores/projects';

const iconButton =
  'rounded-md p-1.5 text-muted-foreground hover:bg-accent hover:text-accent-foreground disabled:pointer-events-none disabled:opacity-30';

function Badge({ className, children }: { className: string; children: React.ReactNode }) {
  return (
    <span className={`inline-flex items-center gap-1 rounded-full px-2 py-0.5 text-xs font-medium ${className}`}>
      {children}
    </span>
  );
}

/** The upper part of a card: one button to the project's detail page. */
function CardHead({ project, badges, footnote }: { project: Project; badges: React.ReactNode; footnote: string }) {
  const t = useLanguageStore((s) => s.t);
  const navigate = useNavigate();
  return (
    <button
      type="button"
      title={t('projects.viewDetail')}
      onClick={() => navigate(`/projects/${project.id}`)}
      className="flex w-full min-w-0 flex-1 flex-col items-start gap-3 rounded-t-lg p-4 text-left hover:bg-accent/40"
    >
      <div className="flex w-full min-w-0 items-center gap-3">
        <ProjectIcon icon={project.icon} className="size-16" />
        <div className="min-w-0 flex-1">
          <div className="truncate font-semibold" data-testid="project-name">
            {project.name}
          </div>
          <div className="mt-1 flex flex-wrap gap-1">{badges}</div>
        </div>
      </div>
      {project.description && (
        <p className="line-clamp-2 w-full break-words text-sm text-muted-foreground">{project.description}</p>
      )}
      <p className="text-xs text-muted-foreground">{footnote}</p>
    </button>
  );
}

export function ProjectsView() {
  const t = useLanguageStore((s) => s.t);
  const locale = useLanguageStore((s) => s.locale);
  const projects = useProjectsStore((s) => s.projects);
  const loadError = useProjectsStore((s) => s.error);
  const store = useProjectsStore.getState;

  const [dialogOpen, setDialogOpen] = useState(false);
  const [editing, setEditing] = useState<Project | null>(null);
  const [reactivating, setReactivating] = useState<Project | null>(null);
  const [launching, setLaunching] = useState<Project | null>(null);
  const [archivedOpen, setArchivedOpen] = useState(false);
  const [actionError, setActionError] = useState<string | null>(null);

  useEffect(() => {
    void useProjectsStore.getState().load(true);
  }, []);

  const current = projects.filter((p) => p.status !== 'archived');
  const archived = projects.filter((p) => p.status === 'archived');

  // Runs one store operation; its failure becomes the action error.
  const act = async (run: () => Promise<unknown>, after?: () => void): Promise<boolean> => {
    try {
      await run();
      after?.();
      setActionError(null);
      return true;
    } catch (e) {
      setActionError(String(e));
      return false;
    }
  };

  const closeDialog = () => {
    setDialogOpen(false);
    setEditing(null);
  };

  const save = (input: ProjectInput) =>
    void act(
      () => (editing ? store().update(editing.id, input) : store().create(input)),
      closeDialog,
    );

  const banner = loadError ?? actionError;

  return (
    <div className="mx-auto max-w-5xl p-8">
      <div className="flex items-start justify-between gap-4">
        <div>
          <h1 className="text-2xl font-bold">{t('projects.title')}</h1>
          <p className="mt-1 text-sm text-muted-foreground">{t('projects.hint')}</p>
        </div>
        <button
          type="button"
          onClick={() => {
            setEditing(null);
            setDialogOpen(true);
          }}
          className="inline-flex shrink-0 items-center gap-2 rounded-md bg-primary px-4 py-2 text-sm text-primary-foreground hover:bg-primary/90"
        >
          <FolderPlus className="size-4" /> {t('common.newProject')}
        </button>
      </div>

      {banner && (
        <div role="alert" className="mt-4 rounded-md border border-destructive/40 bg-destructive/10 p-3 text-sm text-destructive">
          {banner}
        </div>
      )}

      <div className="mt-6 grid grid-cols-1 gap-4 md:grid-cols-2 xl:grid-cols-3">
        {current.length === 0 && (
          <div className="col-span-full rounded-lg border border-dashed p-10 text-center text-sm text-muted-foreground">
            {t('projects.empty')}
          </div>
        )}
        {current.map((p, i) => (
          <div key={p.id} data-testid="project-card" className="flex flex-col rounded-lg border bg-card text-card-foreground">
            <CardHead
              project={p}
              footnote={`${t('common.totalWorkHours')} ${formatWorkHours(p.totalScore, locale)}`}
              badges={
                <>
                  {p.isCore && (
                    <Badge className="bg-amber-100 text-amber-800 dark:bg-amber-500/15 dark:text-amber-300">
                      <Star className="size-3 fill-current" /> {t('projects.core')}
                    </Badge>
                  )}
                  {p.status === 'live' && (
                    <Badge className="bg-emerald-100 text-emerald-800 dark:bg-emerald-500/15 dark:text-emerald-300">
                      <Rocket className="size-3" /> {t('projects.live')}
                    </Badge>
                  )}
                  {p.isDefault && <Badge className="bg-muted text-muted-foreground">{t('projects.default')}</Badge>}
                </>
              }
            />
            <div className="flex items-center gap-1 border-t px-3 py-2">
              <button
                type="button"
                title={t('projects.moveUp')}
                aria-label={t('projects.moveUp')}
                disabled={i === 0}
                onClick={() => void act(() => store().move(p.id, 'up'))}
                className={iconButton}
              >
                <ArrowUp className="size-4" />
              </button>
              <button
                type="button"
                title={t('projects.moveDown')}
                aria-label={t('projects.moveDown')}
                disabled={i === current.length - 1}
                onClick={() => void act(() => store().move(p.id, 'down'))}
                className={iconButton}
              >
                <ArrowDown className="size-4" />
              </button>
              {p.status === 'live' ? (
                <button
                  type="button"
                  title={t('projects.unlaunch')}
                  aria-label={t('projects.unlaunch')}
                  onClick={() => void act(() => store().unlaunch(p.id))}
                  className={iconButton}
                >
                  <Undo2 className="size-4" />
                </button>
              ) : (
                <button
                  type="button"
                  title={t('projects.launch')}
                  aria-label={t('projects.launch')}
                  onClick={() => setLaunching(p)}
                  className={iconButton}
                >
                  <Rocket className="size-4" />
                </button>
              )}
              <button
                type="button"
                title={t('common.edit')}
                aria-label={t('common.edit')}
                onClick={() => {
                  setEditing(p);
                  setDialogOpen(true);
                }}
                className={iconButton}
              >
                <Pencil className="size-4" />
              </button>
            </div>
          </div>
        ))}
      </div>

      {archived.length > 0 && (
        <div className="mt-8">
          <button
            type="button"
            aria-expanded={archivedOpen}
            onClick={() => setArchivedOpen((o) => !o)}
            className="flex w-full items-center gap-2 rounded-md border px-4 py-2 text-sm text-muted-foreground hover:bg-accent hover:text-accent-foreground"
          >
            {archivedOpen ? <ChevronDown className="size-4" /> : <ChevronRight className="size-4" />}
            {t('projects.archivedSection', { count: archived.length })}
          </button>
          {archivedOpen && (
            <div className="mt-4 grid grid-cols-1 gap-4 opacity-70 md:grid-cols-2 xl:grid-cols-3">
              {archived.map((p) => (
                <div
                  key={p.id}
                  data-testid="archived-card"
                  className="flex flex-col rounded-lg border bg-card text-card-foreground"
                >
                  <CardHead
                    project={p}
                    footnote={
                      `${t('achievements.cumulative')} ${formatWorkHours(p.totalScore, locale)}` +
                      (p.archivedAt ? ` · ${t('achievements.archivedOn', { date: p.archivedAt.slice(0, 10) })}` : '')
                    }
                    badges={<Badge className="bg-muted text-muted-foreground">{t('detail.archived')}</Badge>}
                  />
                  <div className="flex items-center border-t px-3 py-2">
                    <button
                      type="button"
                      onClick={() => setReactivating(p)}
                      className="inline-flex items-center gap-1 rounded-md px-2 py-1 text-sm hover:bg-accent hover:text-accent-foreground"
                    >
                      <RotateCcw className="size-4" /> {t('detail.reactivate')}
                    </button>
                  </div>
                </div>
              ))}
            </div>
          )}
        </div>
      )}

      <ProjectDialog
        open={dialogOpen}
        title={editing ? t('common.editProject') : t('common.newProject')}
        initial={editing}
        error={dialogOpen ? actionError : null}
        onClose={closeDialog}
        onSubmit={save}
      />
      <ConfirmDialog
        open={reactivating !== null}
        title={t('achievements.reactivateTitle')}
        description={t('achievements.reactivateConfirm', {
          name: reactivating?.name ?? '',
          status:
            reactivating?.archivedFromStatus === 'live'
              ? t('achievements.statusLive')
              : t('achievements.statusActive'),
        })}
        confirmText={t('achievements.activate')}
        onCancel={() => setReactivating(null)}
        onConfirm={() => {
          const p = reactivating;
          setReactivating(null);
          if (p) void act(() => store().reactivate(p.id));
        }}
      />
      <LaunchDateDialog
        open={launching !== null}
        onClose={() => setLaunching(null)}
        onConfirm={(date) => {
          const p = launching;
          setLaunching(null);
          if (p) void act(() => store().launch(p.id, date));
        }}
      />
    </div>
  );
}
