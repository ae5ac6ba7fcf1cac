import { useEffect, useState } from 'react';
import { useNavigate } from 'react-router';
import { Rocket, Trophy } from 'lucide-react';
import { api } from '../api';
import { AchievementBadge } from '../achievements/AchievementBadge';
import {
  ACHIEVEMENT_CATEGORIES,
  daysLiveText,
  progressPercent,
  progressText,
  type AchievementView,
} from '../achievements/progress';
import { ProjectIcon } from '../components/ProjectIcon';
import { useLanguageStore } from '../i18n/languageStore';
import { formatScore } from '../lib/format';
import { dayKey } from '../lib/period';
import type { Project } from '../records';
import { useProjectsStore } from '../stores/projects';

const GRID = 'grid grid-cols-1 gap-3 md:grid-cols-2 xl:grid-cols-3';

function LaunchedProjectCard({ project }: { project: Project }) {
  const t = useLanguageStore((s) => s.t);
  const navigate = useNavigate();
  return (
    <button
      type="button"
      data-testid="live-project"
      title={t('projects.viewDetail')}
      onClick={() => navigate(`/projects/${project.id}`)}
      className="flex gap-3 rounded-lg border bg-card p-4 text-left text-card-foreground transition-colors hover:border-primary/50 hover:bg-accent/40"
    >
      <ProjectIcon icon={project.icon} className="size-12" />
      <div className="min-w-0 flex-1">
        <div className="flex items-center gap-2">
          <span className="truncate font-semibold">{project.name}</span>
          <span className="inline-flex shrink-0 items-center gap-1 rounded-full bg-emerald-100 px-2 py-0.5 text-xs text-emerald-700 dark:bg-emerald-500/15 dark:text-emerald-300">
            <Rocket className="size-3" /> {t('achievements.statusLive')}
          </span>
        </div>
        {project.description !== '' && (
          <p className="mt-1 line-clamp-2 text-sm text-muted-foreground">{project.description}</p>
        )}
        <p className="mt-2 text-xs text-muted-foreground">
          {t('achievements.cumulative')} <strong className="text-foreground">{formatScore(project.totalScore)}</strong>{' '}
          {t('common.scoreUnit')}
          {project.launchedAt &&
            ` · ${t('achievements.launchedOn', { date: dayKey(project.launchedAt) })} · ${daysLiveText(t, project.launchedAt)}`}
        </p>
      </div>
    </button>
  );
}

export function AchievementCard({ item }: { item: AchievementView }) {
  const t = useLanguageStore((s) => s.t);
  const unlocked = item.unlockedAt !== null;
  return (
    <div
      data-testid="achievement"
      data-id={item.id}
      data-unlocked={unlocked}
      className={`flex gap-3 rounded-lg border p-4 ${
        unlocked
          ? 'border-emerald-400 bg-emerald-50 dark:border-emerald-500/50 dark:bg-emerald-500/10'
          : 'bg-card text-card-foreground'
      }`}
    >
      <AchievementBadge id={item.id} unlocked={unlocked} size={48} fallback={item.icon} />
      <div className="min-w-0 flex-1">
        <div className="flex items-center gap-1.5">
          <span className={`truncate font-semibold ${unlocked ? '' : 'text-muted-foreground'}`}>
            {t(`achievements.sys.${item.id}.name`)}
          </span>
          {unlocked && <Trophy aria-label="unlocked" className="size-3.5 shrink-0 text-emerald-600 dark:text-emerald-400" />}
        </div>
        <p className="mt-0.5 text-xs text-muted-foreground">{t(`achievements.sys.${item.id}.desc`)}</p>
        {unlocked ? (
          <p className="mt-2 text-xs text-emerald-700 dark:text-emerald-400">
            {t('achievements.unlockedOn', { date: dayKey(item.unlockedAt!) })}
          </p>
        ) : (
          <>
            <p className="mt-2 text-xs text-muted-foreground">{progressText(t, item)}</p>
            {item.progress && (
              <div className="mt-1.5 h-1 w-full overflow-hidden rounded-full bg-muted">
                <div
                  data-testid="progress-fill"
                  className="h-full rounded-full bg-primary"
                  style={{ width: `${progressPercent(item.progress.current, item.progress.target)}%` }}
                />
              </div>
            )}
          </>
        )}
      </div>
    </div>
  );
}

export function AchievementsView() {
  const t = useLanguageStore((s) => s.t);
  const projects = useProjectsStore((s) => s.projects);
  const loadProjects = useProjectsStore((s) => s.load);
  const [items, setItems] = useState<AchievementView[]>([]);

  useEffect(() => {
    let live = true;
    void loadProjects(false);
    api.achievements
      .get()
      .then((list) => live && setItems(list as AchievementView[]))
      .catch(() => live && setItems([]));
    return () => {
      live = false;
    };
  }, [loadProjects]);

  const launched = projects.filter((p) => p.status === 'live');
  const unlockedCount = items.filter((i) => i.unlockedAt !== null).length;

  return (
    <div className="mx-auto max-w-5xl p-8">
      <h1 className="text-2xl font-bold">{t('achievements.title')}</h1>

      <section className="mt-6">
        <h2 className="text-lg font-semibold">{t('achievements.personal')}</h2>
        <p className="mt-1 text-sm text-muted-foreground">{t('achievements.subtitle')}</p>
        {launched.length === 0 ? (
          <div className="mt-4 flex flex-col items-center gap-2 rounded-lg border border-dashed p-10 text-center text-sm text-muted-foreground">
            <Trophy className="size-8" />
            {t('achievements.empty')}
          </div>
        ) : (
          <div className={`mt-4 ${GRID}`}>
            {launched.map((p) => (
              <LaunchedProjectCard key={p.id} project={p} />
            ))}
          </div>
        )}
      </section>

      <section className="mt-10" data-testid="system-achievements">
        <div className="flex items-baseline justify-between gap-4">
          <h2 className="text-lg font-semibold">{t('achievements.system')}</h2>
          <span data-testid="unlocked-count" className="text-sm text-muted-foreground">
            {t('achievements.unlockedCount', { unlocked: unlockedCount, total: items.length })}
          </span>
        </div>
        <p className="mt-1 text-sm text-muted-foreground">{t('achievements.systemSubtitle')}</p>
        {ACHIEVEMENT_CATEGORIES.map((category) => {
          const own = items.filter((i) => i.category === category);
          if (own.length === 0) return null;
          return (
            <div key={category} className="mt-6">
              <h3 className="mb-2 text-xs font-semibold tracking-wider text-muted-foreground uppercase">
                {t(`achievements.cat.${category}`)}
              </h3>
              <div className={GRID}>
                {own.map((item) => (
                  <AchievementCard key={item.id} item={item} />
                ))}
              </div>
            </div>
          );
        })}
      </section>
    </div>
  );
}
