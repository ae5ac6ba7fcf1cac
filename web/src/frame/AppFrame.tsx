import { useEffect, useRef, useState } from 'react';
import { HashRouter, Navigate, Route, Routes } from 'react-router';
import { ConfirmDialog } from '../components/ConfirmDialog';
import { subscribeAppEvents } from '../events';
import { useLanguageStore } from '../i18n/languageStore';
import { autoUpdateCheck, useUpdateStore } from '../stores/update';
import { AchievementsView } from '../views/AchievementsView';
import { AnalysisView } from '../views/AnalysisView';
import { ProfileView } from '../views/ProfileView';
import { ProjectDetailView } from '../views/ProjectDetailView';
import { ProjectsView } from '../views/ProjectsView';
import { SettingsView } from '../views/SettingsView';
import { TasksView } from '../views/TasksView';
import { ToastStack } from './AchievementToast';
import { Sidebar } from './Sidebar';
import { SignInOverlay } from './SignInOverlay';

function UpdatePrompt() {
  const t = useLanguageStore((s) => s.t);
  const ready = useLanguageStore((s) => s.ready);
  const version = useUpdateStore((s) => s.availableVersion);
  const [open, setOpen] = useState(false);
  const started = useRef(false);

  useEffect(() => {
    if (!ready || started.current) return;
    started.current = true;
    autoUpdateCheck().then((offered) => {
      if (offered) setOpen(true);
    });
  }, [ready]);

  return (
    <ConfirmDialog
      open={open}
      title={t('update.autoTitle')}
      description={t('update.autoPrompt', { version: version ?? '' })}
      confirmText={t('update.downloadNow')}
      onConfirm={() => {
        setOpen(false);
        void useUpdateStore.getState().download();
      }}
      onCancel={() => setOpen(false)}
    />
  );
}

export function AppFrame() {
  const ready = useLanguageStore((s) => s.ready);
  const initStarted = useRef(false);

  useEffect(() => {
    if (!initStarted.current) {
      initStarted.current = true;
      void useLanguageStore.getState().init();
    }
    subscribeAppEvents();
  }, []);

  if (!ready) return null;
  return (
    <HashRouter>
      <div className="flex h-full">
        <Sidebar />
        <main className="min-w-0 flex-1 overflow-y-auto">
          <Routes>
            <Route path="/" element={<Navigate to="/tasks" replace />} />
            <Route path="/tasks" element={<TasksView />} />
            <Route path="/projects" element={<ProjectsView />} />
            <Route path="/projects/:id" element={<ProjectDetailView />} />
            <Route path="/analysis" element={<AnalysisView />} />
            <Route path="/achievements" element={<AchievementsView />} />
            <Route path="/profile" element={<ProfileView />} />
            <Route path="/settings" element={<SettingsView />} />
          </Routes>
        </main>
      </div>
      <ToastStack />
      <SignInOverlay />
      <UpdatePrompt />
    </HashRouter>
  );
}
