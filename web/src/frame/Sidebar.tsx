import { NavLink } from 'react-router';
import { ChartColumn, FolderKanban, Settings, SquareCheckBig, Trophy, type LucideIcon } from 'lucide-react';
import { useLanguageStore } from '../i18n/languageStore';
import { AccountButton } from './AccountButton';
import { TaglineRotator } from './TaglineRotator';

export const NAV_ITEMS: { path: string; labelKey: string; icon: LucideIcon }[] = [
  { path: '/tasks', labelKey: 'nav.tasks', icon: SquareCheckBig },
  { path: '/projects', labelKey: 'nav.projects', icon: FolderKanban },
  { path: '/analysis', labelKey: 'nav.analysis', icon: ChartColumn },
  { path: '/achievements', labelKey: 'nav.achievements', icon: Trophy },
  { path: '/settings', labelKey: 'nav.settings', icon: Settings },
];

export function Sidebar() {
  const t = useLanguageStore((s) => s.t);
  return (
    <aside className="flex h-full w-52 shrink-0 flex-col border-r bg-card">
      <div className="px-4 pt-5 pb-4">
        <div className="text-xl font-bold">{t('brand.name')}</div>
        <TaglineRotator />
      </div>
      <nav className="flex flex-1 flex-col gap-1 px-2">
        {NAV_ITEMS.map(({ path, labelKey, icon: Icon }) => (
          <NavLink
            key={path}
            to={path}
            className={({ isActive }) =>
              `flex items-center gap-2 rounded-md px-3 py-2 text-sm ${
                isActive
                  ? 'bg-primary text-primary-foreground'
                  : 'text-muted-foreground hover:bg-accent hover:text-accent-foreground'
              }`
            }
          >
            <Icon className="h-4 w-4" />
            {t(labelKey)}
          </NavLink>
        ))}
      </nav>
      <div className="border-t p-2">
        <AccountButton />
      </div>
    </aside>
  );
}
