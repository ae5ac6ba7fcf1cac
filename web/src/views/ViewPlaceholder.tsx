import type { ReactNode } from 'react';

/** The heading of a view whose content is not built yet. */
export function ViewPlaceholder({ title }: { title: ReactNode }) {
  return (
    <div className="p-8">
      <h1 className="text-2xl font-bold">{title}</h1>
    </div>
  );
}
