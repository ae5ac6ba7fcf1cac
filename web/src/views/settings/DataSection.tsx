import { useState } from 'react';
import { Download, Trash2, Upload } from 'lucide-react';
import { api } from '../../api';
import { Modal } from '../../components/Modal';
import { useLanguageStore } from '../../i18n/languageStore';
import {
  MessageLine,
  SettingsCard,
  buttonDanger,
  buttonDangerOutline,
  buttonOutline,
  buttonPrimary,
  inputClass,
  type Message,
} from './Card';
import { clearConfirmed, importSummaryText, type ImportPreview, type ImportSummary } from './dataText';

type ImportMode = 'merge' | 'replace';

function ImportPreviewDialog({
  open,
  preview,
  onCancel,
  onImport,
}: {
  open: boolean;
  preview: ImportPreview | null;
  onCancel: () => void;
  onImport: (mode: ImportMode) => void;
}) {
  const t = useLanguageStore((s) => s.t);
  const rows: [string, number, number][] = preview
    ? [
        [t('nav.projects'), preview.projects, preview.newProjects],
        [t('nav.tasks'), preview.tasks, preview.newTasks],
        [t('import.reports'), preview.reports, preview.newReports],
        [t('import.logs'), preview.logs, preview.newLogs],
      ]
    : [];
  return (
    <Modal open={open} onClose={onCancel} title={t('import.title')} widthClass="max-w-lg">
      <p className="text-sm text-muted-foreground">{t('import.hint')}</p>
      <table className="mt-4 w-full text-sm">
        <thead>
          <tr className="border-b text-left text-muted-foreground">
            <th className="py-2 font-medium">{t('import.type')}</th>
            <th className="py-2 text-right font-medium">{t('import.fileCount')}</th>
            <th className="py-2 text-right font-medium">{t('import.newCount')}</th>
          </tr>
        </thead>
        <tbody>
          {rows.map(([label, inFile, fresh]) => (
            <tr key={label} className="border-b last:border-0">
              <td className="py-2">{label}</td>
              <td className="py-2 text-right tabular-nums">{inFile}</td>
              <td className="py-2 text-right tabular-nums">{fresh}</td>
            </tr>
          ))}
        </tbody>
      </table>
      <div className="mt-6 flex flex-wrap justify-end gap-2">
        <button type="button" onClick={onCancel} className={buttonOutline}>
          {t('common.cancel')}
        </button>
        <button
          type="button"
          onClick={() => onImport('replace')}
          className={buttonDangerOutline}
        >
          {t('import.replace')}
        </button>
        <button type="button" onClick={() => onImport('merge')} className={buttonPrimary}>
          {t('import.merge')}
        </button>
      </div>
    </Modal>
  );
}

function ClearDataDialog({ open, onCancel, onConfirm }: { open: boolean; onCancel: () => void; onConfirm: () => void }) {
  const t = useLanguageStore((s) => s.t);
  const [typed, setTyped] = useState('');
  const word = t('brand.confirmWord');
  const cancel = () => {
    setTyped('');
    onCancel();
  };
  return (
    <Modal open={open} onClose={cancel} title={t('clear.title')}>
      <p className="text-sm">
        {t('clear.warningPre')}
        <strong>{t('clear.warningBold')}</strong>
        {t('clear.warningPost')}
      </p>
      <label className="mt-4 block text-sm">
        {t('clear.confirmPrompt', { word })}
        <input
          autoFocus
          value={typed}
          onChange={(e) => setTyped(e.target.value)}
          placeholder={word}
          className={`${inputClass} mt-2`}
        />
      </label>
      <div className="mt-6 flex justify-end gap-2">
        <button type="button" onClick={cancel} className={buttonOutline}>
          {t('common.cancel')}
        </button>
        <button
          type="button"
          disabled={!clearConfirmed(typed, word)}
          onClick={() => {
            setTyped('');
            onConfirm();
          }}
          className={buttonDanger}
        >
          {t('clear.confirmBtn')}
        </button>
      </div>
    </Modal>
  );
}

/** Export, import with a preview and a mode choice, and clearing all data. */
export function DataSection() {
  const t = useLanguageStore((s) => s.t);
  const [busy, setBusy] = useState(false);
  const [message, setMessage] = useState<Message | null>(null);
  const [preview, setPreview] = useState<ImportPreview | null>(null);
  const [path, setPath] = useState<string | null>(null);
  const [clearOpen, setClearOpen] = useState(false);

  const exportData = async () => {
    setBusy(true);
    setMessage(null);
    try {
      const target = (await api.backup.export()) as string | null;
      if (target) setMessage({ kind: 'ok', text: t('settings.exportedTo', { path: target }) });
    } catch (e) {
      setMessage({ kind: 'error', text: String(e) });
    } finally {
      setBusy(false);
    }
  };

  const pickImport = async () => {
    setMessage(null);
    try {
      const picked = (await api.backup.pickFile()) as string | null;
      if (!picked) return;
      const p = (await api.backup.preview(picked)) as ImportPreview;
      setPath(picked);
      setPreview(p);
    } catch (e) {
      setMessage({ kind: 'error', text: String(e) });
    }
  };

  const dropPreview = () => {
    setPreview(null);
    setPath(null);
  };

  const runImport = async (mode: ImportMode) => {
    if (!path) return;
    setBusy(true);
    setMessage(null);
    try {
      const summary = (await api.backup.import(path, mode)) as ImportSummary;
      setMessage({ kind: 'ok', text: importSummaryText(t, summary) });
    } catch (e) {
      setMessage({ kind: 'error', text: String(e) });
    } finally {
      dropPreview();
      setBusy(false);
    }
  };

  const runClear = async () => {
    setClearOpen(false);
    setBusy(true);
    setMessage(null);
    try {
      await api.backup.clear();
      setMessage({ kind: 'ok', text: t('settings.cleared') });
    } catch (e) {
      setMessage({ kind: 'error', text: String(e) });
    } finally {
      setBusy(false);
    }
  };

  return (
    <SettingsCard title={t('settings.dataTitle')} hint={t('settings.dataHint')}>
      <div className="flex flex-wrap gap-2">
        <button type="button" disabled={busy} onClick={() => void exportData()} className={buttonOutline}>
          <Download className="size-4" />
          {t('settings.exportData')}
        </button>
        <button type="button" disabled={busy} onClick={() => void pickImport()} className={buttonOutline}>
          <Upload className="size-4" />
          {t('settings.importData')}
        </button>
        <button
          type="button"
          disabled={busy}
          onClick={() => setClearOpen(true)}
          className={buttonDangerOutline}
        >
          <Trash2 className="size-4" />
          {t('settings.clearAll')}
        </button>
      </div>
      <MessageLine message={message} breakAnywhere />
      <ImportPreviewDialog open={preview !== null} preview={preview} onCancel={dropPreview} onImport={(m) => void runImport(m)} />
      <ClearDataDialog open={clearOpen} onCancel={() => setClearOpen(false)} onConfirm={() => void runClear()} />
    </SettingsCard>
  );
}
