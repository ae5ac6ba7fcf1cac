import { useEffect, useState } from 'react';
import { ImagePlus } from 'lucide-react';
import { useLanguageStore } from '../i18n/languageStore';
import { IconPicker } from './IconPicker';
import { Modal } from './Modal';
import { ProjectIcon } from './ProjectIcon';
import { isImageIcon } from '../lib/format';
import type { ProjectInput } from '../records';

/** The emoji offered as project icons, in order; the first is the default. */
export const PROJECT_EMOJIS = [
  '📁', '💼', '💻', '🎨', '📚', '🏃', '🎯', '🧪',
  '🚀', '💰', '🏠', '🎮', '✍️', '📈', '🧠', '🌱',
  '🎵', '🛠️', '❤️', '⭐', '📝', '🔧', '🎓', '☕',
] as const;

export interface ProjectDialogProject {
  name: string;
  icon: string;
  description?: string | null;
}

export interface ProjectDialogProps {
  open: boolean;
  title: string;
  initial: ProjectDialogProject | null;
  error: string | null;
  onClose: () => void;
  /** The owner closes the dialog when the save succeeds. */
  onSubmit: (input: ProjectInput) => void;
}

const fieldClass =
  'mt-1 block w-full rounded-md border bg-background px-3 py-2 text-sm placeholder:text-muted-foreground focus:outline-none focus:ring-2 focus:ring-ring';

export function ProjectDialog({ open, title, initial, error, onClose, onSubmit }: ProjectDialogProps) {
  const t = useLanguageStore((s) => s.t);
  const [name, setName] = useState('');
  const [emoji, setEmoji] = useState<string>(PROJECT_EMOJIS[0]);
  const [customImage, setCustomImage] = useState<string | null>(null);
  const [description, setDescription] = useState('');
  const [pickerOpen, setPickerOpen] = useState(false);

  useEffect(() => {
    if (!open) return;
    setName(initial?.name ?? '');
    if (initial && isImageIcon(initial.icon)) {
      setCustomImage(initial.icon);
      setEmoji(PROJECT_EMOJIS[0]);
    } else {
      setCustomImage(null);
      setEmoji(initial ? initial.icon : PROJECT_EMOJIS[0]);
    }
    setDescription(initial?.description ?? '');
    setPickerOpen(false);
  }, [open, initial]);

  const trimmed = name.trim();
  const submit = () => {
    if (!trimmed) return;
    onSubmit({ name: trimmed, icon: customImage ?? emoji, description });
  };

  return (
    <>
      <Modal open={open} onClose={onClose} title={title}>
        <form
          className="space-y-4"
          onSubmit={(e) => {
            e.preventDefault();
            submit();
          }}
        >
          <label className="block text-sm font-medium">
            {t('projectForm.name')}
            <input
              autoFocus
              value={name}
              onChange={(e) => setName(e.target.value)}
              placeholder={t('projectForm.namePlaceholder')}
              className={fieldClass}
            />
          </label>
          <div>
            <div className="flex items-center justify-between">
              <span className="text-sm font-medium">{t('projectForm.icon')}</span>
              <button
                type="button"
                onClick={() => setPickerOpen(true)}
                className="inline-flex items-center gap-1 rounded-md px-2 py-1 text-xs text-muted-foreground hover:bg-accent hover:text-accent-foreground"
              >
                <ImagePlus className="size-3.5" /> {t('projectForm.uploadCustom')}
              </button>
            </div>
            <div className="mt-2 grid grid-cols-8 gap-1" role="group" aria-label={t('projectForm.icon')}>
              {PROJECT_EMOJIS.map((e) => {
                const chosen = !customImage && e === emoji;
                return (
                  <button
                    key={e}
                    type="button"
                    aria-pressed={chosen}
                    onClick={() => {
                      setEmoji(e);
                      setCustomImage(null);
                    }}
                    className={`flex h-10 items-center justify-center rounded-md text-2xl leading-none ${
                      chosen ? 'bg-primary/15 ring-2 ring-primary' : 'hover:bg-accent'
                    }`}
                  >
                    {e}
                  </button>
                );
              })}
            </div>
            <div className="mt-2 flex items-center gap-2 text-sm text-muted-foreground" data-testid="current-icon">
              <span>{t('projectForm.currentIcon')}</span>
              <ProjectIcon icon={customImage ?? emoji} className="size-6" />
              {customImage && <span>{t('projectForm.customImage')}</span>}
            </div>
          </div>
          <label className="block text-sm font-medium">
            {t('projectForm.description')}
            <textarea
              value={description}
              onChange={(e) => setDescription(e.target.value)}
              placeholder={t('projectForm.descriptionPlaceholder')}
              className={`${fieldClass} min-h-20 resize-y`}
            />
          </label>
          {error && <p className="break-words text-sm text-destructive">{error}</p>}
          <div className="flex justify-end gap-2 pt-2">
            <button
              type="button"
              onClick={onClose}
              className="rounded-md border px-4 py-2 text-sm hover:bg-accent hover:text-accent-foreground"
            >
              {t('common.cancel')}
            </button>
            <button
              type="submit"
              disabled={!trimmed}
              className="rounded-md bg-primary px-4 py-2 text-sm text-primary-foreground hover:bg-primary/90 disabled:opacity-50"
            >
              {t('common.save')}
            </button>
          </div>
        </form>
      </Modal>
      <IconPicker
        open={open && pickerOpen}
        onClose={() => setPickerOpen(false)}
        onConfirm={(url) => {
          setCustomImage(url);
          setPickerOpen(false);
        }}
      />
    </>
  );
}
