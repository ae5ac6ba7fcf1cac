import { useLanguageStore } from '../i18n/languageStore';
import { ViewPlaceholder } from './ViewPlaceholder';

export function TasksView() {
  const t = useLanguageStore((s) => s.t);
  return <ViewPlaceholder title={t('tasks.title')} />;
}
