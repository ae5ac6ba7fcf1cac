import type { ReactNode } from 'react';

/** One section of the settings column: a heading, a muted hint, the content. */
export function SettingsCard({ title, hint, children }: { title: ReactNode; hint?: ReactNode; children: ReactNode }) {
  return (
    <section className="rounded-lg border bg-card p-6 text-card-foreground">
      <h2 className="text-lg font-semibold">{title}</h2>
      {hint && <p className="mt-1 text-sm text-muted-foreground">{hint}</p>}
      <div className="mt-4">{children}</div>
    </section>
  );
}

export interface Message {
  kind: 'ok' | 'error';
  text: string;
}

/** An ok message in green, an error in the destructive colour. */
export function MessageLine({ message, breakAnywhere = false }: { message: Message | null; breakAnywhere?: boolean }) {
  if (!message) return null;
  const colour = message.kind === 'ok' ? 'text-emerald-600 dark:text-emerald-400' : 'text-destructive';
  const wrap = message.kind === 'ok' && breakAnywhere ? 'break-all' : 'break-words';
  return (
    <p role={message.kind === 'error' ? 'alert' : 'status'} className={`mt-3 text-sm ${colour} ${wrap}`}>
      {message.text}
    </p>
  );
}

export const buttonOutline =
  'inline-flex items-center gap-2 rounded-md border px-4 py-2 text-sm hover:bg-accent hover:text-accent-foreground disabled:pointer-events-none disabled:opacity-50';
export const buttonPrimary =
  'inline-flex items-center gap-2 rounded-md bg-primary px-4 py-2 text-sm text-primary-foreground hover:bg-primary/90 disabled:pointer-events-none disabled:opacity-50';
export const buttonDanger =
  'inline-flex items-center gap-2 rounded-md bg-destructive px-4 py-2 text-sm text-destructive-foreground hover:bg-destructive/90 disabled:pointer-events-none disabled:opacity-50';
export const buttonDangerOutline = `${buttonOutline} border-destructive/50 text-destructive hover:bg-destructive/10 hover:text-destructive`;
export const inputClass =
  'block w-full rounded-md border bg-background px-3 py-2 text-sm placeholder:text-muted-foreground focus:outline-none focus:ring-2 focus:ring-ring';
