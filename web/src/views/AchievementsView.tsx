import { useLanguageStore } from '../i18n/languageStore';
import { ViewPlaceholder } from './ViewPlaceholder';

export function AchievementsView() {
  const t = useLanguageStore((s) => s.t);
  return <ViewPlaceholder title={t('achievements.title')} />;
}
