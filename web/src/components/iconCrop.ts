// The arithmetic of the icon picker's crop box: a square box of BOX screen
// pixels that the image always covers, with zoom and a pan offset measured
// from the box's centre to the image's centre.

export const BOX = 256;
export const ZOOM_MIN = 1;
export const ZOOM_MAX = 4;
export const ZOOM_STEP = 0.05;

/** The preview and full-size dimensions the core reports for a picture. */
export interface PictureSize {
  width: number;
  height: number;
  previewWidth: number;
  previewHeight: number;
}

export interface Offset {
  x: number;
  y: number;
}

/** A rectangle in pixels of the full-size picture (fractions allowed). */
export interface CropRect {
  sx: number;
  sy: number;
  sw: number;
  sh: number;
}

/** Screen pixels per preview pixel at zoom 1: the shorter side fills the box. */
export function baseScale(pic: PictureSize | null): number {
  if (!pic) return 1;
  return BOX / Math.min(pic.previewWidth, pic.previewHeight);
}

/** The drawn size of the picture at a zoom; 0 × 0 without a picture. */
export function drawnSize(pic: PictureSize | null, zoom: number): { w: number; h: number } {
  if (!pic) return { w: 0, h: 0 };
  const k = baseScale(pic) * zoom;
  return { w: pic.previewWidth * k, h: pic.previewHeight * k };
}

export function clampZoom(zoom: number): number {
  if (!Number.isFinite(zoom)) return ZOOM_MIN;
  return Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, zoom));
}

function clampAxis(v: number, drawn: number): number {
  const limit = (drawn - BOX) / 2;
  if (!(limit > 0)) return 0;
  return Math.min(limit, Math.max(-limit, v));
}

/** Keeps the picture over the whole box. */
export function clampOffset(offset: Offset, size: { w: number; h: number }): Offset {
  return { x: clampAxis(offset.x, size.w), y: clampAxis(offset.y, size.h) };
}

/** The offset while dragging: where it was at the press plus the pointer's travel. */
export function dragOffset(
  base: Offset,
  start: { x: number; y: number },
  pointer: { x: number; y: number },
  size: { w: number; h: number },
): Offset {
  return clampOffset({ x: base.x + pointer.x - start.x, y: base.y + pointer.y - start.y }, size);
}

/** The part of the picture the box shows, in full-size pixels, unrounded. */
export function cropRect(pic: PictureSize, zoom: number, offset: Offset): CropRect {
  const pw = pic.previewWidth;
  const ph = pic.previewHeight;
  const k = baseScale(pic) * zoom;
  const { w, h } = drawnSize(pic, zoom);
  const clamp = (v: number, hi: number) => Math.min(hi, Math.max(0, v));
  const sxp = clamp((w / 2 - BOX / 2 - offset.x) / k, pw - 1);
  const syp = clamp((h / 2 - BOX / 2 - offset.y) / k, ph - 1);
  const swp = Math.max(1, Math.min(BOX / k, pw - sxp));
  const shp = Math.max(1, Math.min(BOX / k, ph - syp));
  const fx = pic.width / pw;
  const fy = pic.height / ph;
  return { sx: sxp * fx, sy: syp * fy, sw: swp * fx, sh: shp * fy };
}

/** The zoom as the picker shows it: "100%" to "400%". */
export function zoomPercent(zoom: number): string {
  return `${Math.round(zoom * 100)}%`;
}
