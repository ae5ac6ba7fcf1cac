import { useEffect, useRef, useState, type PointerEvent } from 'react';
import { ImagePlus, RotateCcw } from 'lucide-react';
import { api } from '../api';
import { useLanguageStore } from '../i18n/languageStore';
import { Modal } from './Modal';
import {
  BOX,
  ZOOM_MAX,
  ZOOM_MIN,
  ZOOM_STEP,
  clampOffset,
  clampZoom,
  cropRect,
  dragOffset,
  drawnSize,
  zoomPercent,
  type Offset,
  type PictureSize,
} from './iconCrop';

export interface IconPreview extends PictureSize {
  dataUrl: string;
}

export interface IconPickerProps {
  open: boolean;
  onClose: () => void;
  /** Receives the 256 × 256 PNG data URL; the owner closes the picker. */
  onConfirm: (dataUrl: string) => void;
}

interface Drag {
  startX: number;
  startY: number;
  baseX: number;
  baseY: number;
}

/** Choose a picture, frame it in a square by dragging and zooming, crop it in the core. */
export function IconPicker({ open, onClose, onConfirm }: IconPickerProps) {
  const t = useLanguageStore((s) => s.t);
  const [path, setPath] = useState<string | null>(null);
  const [preview, setPreview] = useState<IconPreview | null>(null);
  const [zoom, setZoom] = useState(1);
  const [offset, setOffset] = useState<Offset>({ x: 0, y: 0 });
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const drag = useRef<Drag | null>(null);

  useEffect(() => {
    if (!open) return;
    setPath(null);
    setPreview(null);
    setZoom(1);
    setOffset({ x: 0, y: 0 });
    setBusy(false);
    setError(null);
    drag.current = null;
  }, [open]);

  const size = drawnSize(preview, zoom);

  const choose = async () => {
    setError(null);
    try {
      const picked = (await api.icons.pick()) as string | null;
      if (!picked) return;
      setBusy(true);
      const loaded = (await api.icons.preview(picked)) as IconPreview;
      setPath(picked);
      setPreview(loaded);
      setZoom(1);
      setOffset({ x: 0, y: 0 });
    } catch (e) {
      setError(String(e));
    } finally {
      setBusy(false);
    }
  };

  const confirm = async () => {
    if (!path || !preview || busy) return;
    setBusy(true);
    setError(null);
    try {
      const url = (await api.icons.crop(path, cropRect(preview, zoom, offset))) as string;
      onConfirm(url);
    } catch (e) {
      setError(String(e));
    } finally {
      setBusy(false);
    }
  };

  const changeZoom = (value: number) => {
    const z = clampZoom(value);
    setZoom(z);
    setOffset((o) => clampOffset(o, drawnSize(preview, z)));
  };

  const onPointerDown = (e: PointerEvent<HTMLDivElement>) => {
    if (!preview) return;
    drag.current = { startX: e.clientX, startY: e.clientY, baseX: offset.x, baseY: offset.y };
    e.currentTarget.setPointerCapture?.(e.pointerId);
  };
  const onPointerMove = (e: PointerEvent<HTMLDivElement>) => {
    const d = drag.current;
    if (!d) return;
    setOffset(
      dragOffset({ x: d.baseX, y: d.baseY }, { x: d.startX, y: d.startY }, { x: e.clientX, y: e.clientY }, size),
    );
  };
  const endDrag = () => {
    drag.current = null;
  };

  return (
    <Modal open={open} onClose={onClose} title={t('iconPicker.title')}>
      <div className="flex flex-col items-center gap-3">
        <div
          data-testid="crop-box"
          className="relative cursor-move touch-none select-none overflow-hidden rounded-md border bg-muted"
          style={{ width: BOX, height: BOX }}
          onPointerDown={onPointerDown}
          onPointerMove={onPointerMove}
          onPointerUp={endDrag}
          onPointerCancel={endDrag}
        >
          {preview ? (
            <img
              src={preview.dataUrl}
              alt=""
              draggable={false}
              className="pointer-events-none absolute max-w-none select-none"
              style={{
                width: size.w,
                height: size.h,
                left: BOX / 2 - size.w / 2 + offset.x,
                top: BOX / 2 - size.h / 2 + offset.y,
              }}
            />
          ) : (
            <div className="flex h-full flex-col items-center justify-center gap-2 p-6 text-center text-sm text-muted-foreground">
              {busy ? (
                t('common.processing')
              ) : (
                <>
                  <ImagePlus className="size-8" />
                  {t('iconPicker.hint')}
                </>
              )}
            </div>
          )}
        </div>

        {preview && (
          <div className="flex w-full items-center gap-2 text-sm">
            <span className="shrink-0 text-muted-foreground">{t('iconPicker.zoom')}</span>
            <input
              type="range"
              min={ZOOM_MIN}
              max={ZOOM_MAX}
              step={ZOOM_STEP}
              value={zoom}
              aria-label={t('iconPicker.zoom')}
              onChange={(e) => changeZoom(Number(e.target.value))}
              className="min-w-0 flex-1 accent-primary dark:[color-scheme:dark]"
            />
            <span data-testid="zoom-text" className="w-12 shrink-0 text-right tabular-nums">
              {zoomPercent(zoom)}
            </span>
            <button
              type="button"
              title={t('iconPicker.reset')}
              aria-label={t('iconPicker.reset')}
              onClick={() => {
                setZoom(1);
                setOffset({ x: 0, y: 0 });
              }}
              className="rounded-md p-1 text-muted-foreground hover:bg-accent hover:text-accent-foreground"
            >
              <RotateCcw className="size-4" />
            </button>
          </div>
        )}

        {error && <p className="w-full break-all text-sm text-destructive">{error}</p>}
      </div>

      <div className="mt-6 flex justify-end gap-2">
        <button
          type="button"
          onClick={onClose}
          className="rounded-md border px-4 py-2 text-sm hover:bg-accent hover:text-accent-foreground"
        >
          {t('common.cancel')}
        </button>
        <button
          type="button"
          disabled={busy}
          onClick={() => void choose()}
          className="rounded-md border px-4 py-2 text-sm hover:bg-accent hover:text-accent-foreground disabled:opacity-50"
        >
          {path ? t('iconPicker.reselect') : t('iconPicker.pick')}
        </button>
        <button
          type="button"
          disabled={!path || !preview || busy}
          onClick={() => void confirm()}
          className="rounded-md bg-primary px-4 py-2 text-sm text-primary-foreground hover:bg-primary/90 disabled:opacity-50"
        >
          {t('common.ok')}
        </button>
      </div>
    </Modal>
  );
}
