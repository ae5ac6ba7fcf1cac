import { useLanguageStore } from '../i18n/languageStore';
import { valueStyle } from '../lib/values';

export function ValueBadge({ value }: { value: string }) {
  const t = useLanguageStore((s) => s.t);
  const { icon: Icon, badge } = valueStyle(value);
  return (
    <span className={`inline-flex items-center gap-0.5 rounded-full px-1.5 py-0.5 text-[11px] leading-4 whitespace-nowrap ${badge}`}>
      <Icon className="size-3" />
      {t(`value.${value}`)}
    </span>
  );
}
