import { useCallback, useEffect, useRef, useState } from 'react';
import dayjs from 'dayjs';
import { Sparkles } from 'lucide-react';
import { Bar, BarChart, CartesianGrid, ResponsiveContainer, Tooltip, XAxis, YAxis } from 'recharts';
import { api } from '../api';
import { MarkdownView } from '../components/MarkdownView';
import { ProjectIcon } from '../components/ProjectIcon';
import { TaskRow } from '../components/TaskRow';
import { useLanguageStore } from '../i18n/languageStore';
import { translateError } from '../i18n/translate';
import { formatScore, formatWorkHours } from '../lib/format';
import { scheduleMinutes, workPercent, type ScheduleMinutes, type WorkSchedule } from '../lib/schedule';
import type { Task } from '../records';

export type AnalysisPeriod = 'today' | 'yesterday' | 'week' | 'last_week';

export interface ProjectShare {
  projectId: string;
  projectName: string;
  projectIcon: string;
  taskCount: number;
  score: number;
}

export interface AnalysisReport {
  periodKey: string;
  content: string;
  createdAt: string;
}

export interface AnalysisData {
  periodKey: string;
  tasks: Task[];
  totalScore: number;
  taskCount: number;
  byProject: ProjectShare[];
  report: AnalysisReport | null;
}

const TABS: { period: AnalysisPeriod; tab: string; hint: string }[] = [
  { period: 'today', tab: 'analysis.tabToday', hint: 'analysis.hintToday' },
  { period: 'yesterday', tab: 'analysis.tabYesterday', hint: 'analysis.hintYesterday' },
  { period: 'week', tab: 'analysis.tabWeek', hint: 'analysis.hintWeek' },
  { period: 'last_week', tab: 'analysis.tabLastWeek', hint: 'analysis.hintLastWeek' },
];

const isWeek = (p: AnalysisPeriod) => p === 'week' || p === 'last_week';

function Banner({ text }: { text: string }) {
  return (
    <div role="alert" className="mt-4 rounded-md border border-destructive/40 bg-destructive/10 p-3 text-sm text-destructive">
      {text}
    </div>
  );
}

function ProjectChart({ rows }: { rows: ProjectShare[] }) {
  const t = useLanguageStore((s) => s.t);
  return (
    <div className="mt-4 rounded-lg border bg-card p-4 text-card-foreground" data-testid="by-project">
      <h2 className="mb-3 text-sm font-semibold">{t('analysis.byProject')}</h2>
      <div className="h-48 w-full">
        <ResponsiveContainer width="100%" height="100%">
          <BarChart data={rows} margin={{ top: 4, right: 8, left: -16, bottom: 0 }}>
            <CartesianGrid strokeDasharray="3 3" stroke="var(--border)" />
            <XAxis dataKey="projectName" tick={{ fontSize: 12, fill: 'var(--muted-foreground)' }} stroke="var(--border)" />
            <YAxis tick={{ fontSize: 12, fill: 'var(--muted-foreground)' }} stroke="var(--border)" />
            <Tooltip
              cursor={{ fill: 'var(--muted)', opacity: 0.5, stroke: 'none' }}
              itemStyle={{ color: 'var(--card-foreground)' }}
              formatter={(value) => [formatScore(Number(value)), t('common.scoreUnit')]}
              contentStyle={{
                background: 'var(--card)',
                border: '1px solid var(--border)',
                borderRadius: 8,
                fontSize: 12,
                color: 'var(--card-foreground)',
              }}
            />
            <Bar dataKey="score" name={t('common.scoreUnit')} fill="#4f46e5" radius={[4, 4, 0, 0]} maxBarSize={48} />
          </BarChart>
        </ResponsiveContainer>
      </div>
      <ul className="mt-3 space-y-1.5">
        {rows.map((p) => (
          <li key={p.projectId} data-testid="project-share" className="flex items-center gap-2 text-sm">
            <ProjectIcon icon={p.projectIcon} className="size-5" />
            <span className="min-w-0 flex-1 truncate">{p.projectName}</span>
            <span className="text-xs text-muted-foreground">{t('common.items', { count: p.taskCount })}</span>
            <span className="w-14 shrink-0 text-right font-medium tabular-nums">
              {formatScore(p.score)} {t('common.scoreUnit')}
            </span>
          </li>
        ))}
      </ul>
    </div>
  );
}

function TaskList({ period, tasks }: { period: AnalysisPeriod; tasks: Task[] }) {
  const t = useLanguageStore((s) => s.t);
  const week = isWeek(period);
  return (
    <section className="mt-6">
      <h2 className="mb-2 text-sm font-semibold">{t(week ? 'analysis.records' : 'analysis.completedList')}</h2>
      {tasks.length === 0 ? (
        <p className="rounded-lg border border-dashed p-6 text-center text-sm text-muted-foreground">
          {t(week ? 'analysis.noRecordsWeek' : 'analysis.noRecordsDay')}
        </p>
      ) : (
        <div className="rounded-lg border bg-card p-2 text-card-foreground">
          <div className="flex items-center gap-3 px-2 pb-1 text-xs text-muted-foreground">
            <span className="min-w-0 flex-1">{t('table.taskName')}</span>
            <span className="w-32 shrink-0">{t('table.project')}</span>
            <span className="w-16 shrink-0">{t('table.value')}</span>
            <span className="w-14 shrink-0 text-right">{t('table.score')}</span>
            <span className="w-24 shrink-0 text-right">{t('table.completedAt')}</span>
          </div>
          {tasks.map((task) => (
            <TaskRow
              key={task.id}
              task={task}
              canToggle={false}
              onToggle={() => {}}
              onEdit={() => {}}
              onDelete={() => {}}
              hideToggle
              hideActions
              showProject
              timeText={task.completedAt ? dayjs(task.completedAt).format('MM-DD HH:mm') : ''}
            />
          ))}
        </div>
      )}
    </section>
  );
}

const BUTTON =
  'inline-flex items-center gap-2 rounded-md bg-primary px-4 py-2 text-sm text-primary-foreground hover:bg-primary/90 disabled:cursor-not-allowed disabled:opacity-50';

function AiSection(props: {
  period: AnalysisPeriod;
  data: AnalysisData;
  generating: boolean;
  error: string | null;
  onGenerate: () => void;
}) {
  const { period, data, generating, error, onGenerate } = props;
  const t = useLanguageStore((s) => s.t);
  const report = data.report;
  return (
    <section className="mt-8" data-testid="ai-section">
      <h2 className="flex items-center gap-1.5 text-sm font-semibold">
        <Sparkles className="size-4 text-primary" />
        {t('analysis.aiSection')}
      </h2>
      {error && <Banner text={error} />}
      {report ? (
        <>
          <p className="mt-2 text-xs text-muted-foreground">
            {t('analysis.generatedAt', { time: dayjs(report.createdAt).format('YYYY-MM-DD HH:mm') })}
            {(period === 'today' || period === 'week') && t('analysis.overwriteNote')}
          </p>
          <div className="mt-2 rounded-lg border bg-card p-4 text-card-foreground [&>div>:first-child]:mt-0">
            <MarkdownView content={report.content} />
          </div>
          <button type="button" className={`mt-3 ${BUTTON}`} disabled={generating} onClick={onGenerate}>
            {generating ? t('detail.analyzing') : t('analysis.reanalyze')}
          </button>
        </>
      ) : (
        <div className="mt-2 flex flex-col items-center gap-3 rounded-lg border border-dashed p-6 text-center">
          <p className="text-sm text-muted-foreground">{t('analysis.analyzeHint')}</p>
          <button type="button" className={BUTTON} disabled={generating || data.taskCount === 0} onClick={onGenerate}>
            {generating
              ? t('detail.analyzing')
              : data.taskCount === 0
                ? t('analysis.noRecordsForAi')
                : t('analysis.generateBtn')}
          </button>
        </div>
      )}
    </section>
  );
}

export function AnalysisView() {
  const t = useLanguageStore((s) => s.t);
  const locale = useLanguageStore((s) => s.locale);
  const [period, setPeriod] = useState<AnalysisPeriod>('today');
  // The data remembers its period, so one tab never shows another's figures.
  const [loaded, setLoaded] = useState<{ period: AnalysisPeriod; data: AnalysisData } | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [loading, setLoading] = useState(false);
  const [generating, setGenerating] = useState(false);
  const [genError, setGenError] = useState<string | null>(null);
  const [schedule, setSchedule] = useState<ScheduleMinutes | null>(null);
  const latest = useRef(0);
  const periodRef = useRef(period);
  periodRef.current = period;

  useEffect(() => {
    let live = true;
    api.vel
      .getWorkSchedule()
      .then((s) => live && setSchedule(s ? scheduleMinutes(s as WorkSchedule) : null))
      .catch(() => live && setSchedule(null));
    return () => {
      live = false;
    };
  }, []);

  // Only the answer to the latest request counts; a slower earlier one is dropped.
  const load = useCallback(async (p: AnalysisPeriod) => {
    const seq = ++latest.current;
    setLoading(true);
    setLoadError(null);
    try {
      const data = (await api.analysis.get(p)) as AnalysisData;
      if (seq === latest.current) setLoaded({ period: p, data });
    } catch (e) {
      if (seq === latest.current) setLoadError(String(e));
    } finally {
      if (seq === latest.current) setLoading(false);
    }
  }, []);

  useEffect(() => {
    void load(period);
  }, [period, load]);

  const generate = async () => {
    const p = period;
    setGenerating(true);
    setGenError(null);
    try {
      await api.analysis.analyze(p);
      if (periodRef.current === p) await load(p);
    } catch (e) {
      setGenError(translateError(t, e));
    } finally {
      setGenerating(false);
    }
  };

  const current = TABS.find((x) => x.period === period)!;
  const data = loaded?.period === period ? loaded.data : null;
  const week = isWeek(period);

  return (
    <div className="mx-auto max-w-3xl p-8">
      <h1 className="text-2xl font-bold">{t('analysis.title')}</h1>
      <p className="mt-1 text-sm text-muted-foreground">{t(current.hint)}</p>

      <div role="tablist" className="mt-4 inline-flex rounded-lg border bg-muted p-1">
        {TABS.map((x) => (
          <button
            key={x.period}
            type="button"
            role="tab"
            aria-selected={x.period === period}
            onClick={() => setPeriod(x.period)}
            className={`rounded-md px-3 py-1.5 text-sm transition-colors ${
              x.period === period
                ? 'bg-primary text-primary-foreground shadow-sm'
                : 'text-muted-foreground hover:bg-background hover:text-foreground'
            }`}
          >
            {t(x.tab)}
          </button>
        ))}
      </div>

      {loadError && <Banner text={loadError} />}

      {loading ? (
        <p className="mt-6 text-sm text-muted-foreground">{t('common.loading')}</p>
      ) : (
        data && (
          <div data-testid="analysis-content">
            <div className="mt-6 grid grid-cols-2 gap-4">
              <div className="rounded-lg border bg-card p-4 text-card-foreground">
                <div className="text-sm text-muted-foreground">{t('analysis.completedTasks')}</div>
                <div data-testid="task-count" className="mt-1 text-2xl font-bold">
                  {t('common.items', { count: data.taskCount })}
                </div>
              </div>
              <div className="rounded-lg border bg-card p-4 text-card-foreground">
                <div className="text-sm text-muted-foreground">{t('common.totalWorkHours')}</div>
                <div data-testid="work-hours" className="mt-1 text-2xl font-bold">
                  {formatWorkHours(data.totalScore, locale)}
                  <span className="ml-1 text-sm font-normal text-muted-foreground">
                    （{workPercent(data.totalScore, week ? 'week' : 'day', schedule)}%）
                  </span>
                </div>
              </div>
            </div>
            {week && data.byProject.length > 0 && <ProjectChart rows={data.byProject} />}
            <TaskList period={period} tasks={data.tasks} />
            <AiSection period={period} data={data} generating={generating} error={genError} onGenerate={generate} />
          </div>
        )
      )}
    </div>
  );
}
