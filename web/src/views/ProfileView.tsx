import { useLanguageStore } from '../i18n/languageStore';
import { ViewPlaceholder } from './ViewPlaceholder';

export function ProfileView() {
  const t = useLanguageStore((s) => s.t);
  return <ViewPlaceholder title={t('profile.title')} />;
}
