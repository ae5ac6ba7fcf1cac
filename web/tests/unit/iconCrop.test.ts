import { describe, expect, it } from 'vitest';
import {
  baseScale,
  clampOffset,
  clampZoom,
  cropRect,
  dragOffset,
  drawnSize,
  zoomPercent,
  type CropRect,
  type Offset,
  type PictureSize,
} from '../../src/components/iconCrop';

const pic = (width: number, height: number, previewWidth: number, previewHeight: number): PictureSize => ({
  width,
  height,
  previewWidth,
  previewHeight,
});

describe('crop box geometry', () => {
  it('fills the box with the shorter side at zoom 1', () => {
    expect(baseScale(null)).toBe(1);
    expect(drawnSize(null, 2)).toEqual({ w: 0, h: 0 });
    expect(baseScale(pic(1024, 512, 512, 256))).toBe(1);
    expect(drawnSize(pic(1024, 512, 512, 256), 1)).toEqual({ w: 512, h: 256 });
    expect(drawnSize(pic(300, 600, 300, 600), 1)).toEqual({ w: 256, h: 512 });
    expect(drawnSize(pic(2048, 2048, 512, 512), 4)).toEqual({ w: 1024, h: 1024 });
  });

  it('keeps zoom and offset inside their ranges', () => {
    const cases: [number, number][] = [
      [0.5, 1],
      [1, 1],
      [2.35, 2.35],
      [4, 4],
      [9, 4],
      [Number.NaN, 1],
    ];
    for (const [zoom, want] of cases) expect(clampZoom(zoom)).toBe(want);

    const size = { w: 512, h: 256 };
    const offsets: [Offset, Offset][] = [
      [{ x: 0, y: 0 }, { x: 0, y: 0 }],
      [{ x: 500, y: 10 }, { x: 128, y: 0 }],
      [{ x: -500, y: -10 }, { x: -128, y: 0 }],
      [{ x: 60, y: 0 }, { x: 60, y: 0 }],
    ];
    for (const [given, want] of offsets) {
      expect(clampOffset(given, size)).toEqual(want);
    }
  });

  it('follows the pointer while dragging, clamped', () => {
    const size = { w: 512, h: 512 };
    expect(dragOffset({ x: 10, y: -10 }, { x: 100, y: 100 }, { x: 130, y: 80 }, size)).toEqual({ x: 40, y: -30 });
    expect(dragOffset({ x: 100, y: 0 }, { x: 0, y: 0 }, { x: 400, y: -400 }, size)).toEqual({ x: 128, y: -128 });
  });

  it('shows the zoom in whole per cent', () => {
    expect([1, 1.05, 2.5, 3.999, 4].map(zoomPercent)).toEqual(['100%', '105%', '250%', '400%', '400%']);
  });
});

describe('crop rectangle', () => {
  const landscape = pic(1024, 512, 512, 256);
  const cases: { name: string; pic: PictureSize; zoom: number; offset: Offset; want: CropRect }[] = [
    {
      name: 'landscape at zoom 1: full height, centred square of the width',
      pic: landscape,
      zoom: 1,
      offset: { x: 0, y: 0 },
      want: { sx: 256, sy: 0, sw: 512, sh: 512 },
    },
    {
      name: 'dragged fully right: starts at the left edge',
      pic: landscape,
      zoom: 1,
      offset: { x: 128, y: 0 },
      want: { sx: 0, sy: 0, sw: 512, sh: 512 },
    },
    {
      name: 'dragged fully left: ends at the right edge',
      pic: landscape,
      zoom: 1,
      offset: { x: -128, y: 0 },
      want: { sx: 512, sy: 0, sw: 512, sh: 512 },
    },
    {
      name: 'portrait at zoom 1: full width, centred',
      pic: pic(300, 600, 300, 600),
      zoom: 1,
      offset: { x: 0, y: 0 },
      want: { sx: 0, sy: 150, sw: 300, sh: 300 },
    },
    {
      name: 'largest zoom: a quarter of the shorter side, scaled to the full size',
      pic: pic(2048, 2048, 512, 512),
      zoom: 4,
      offset: { x: 0, y: 0 },
      want: { sx: 768, sy: 768, sw: 512, sh: 512 },
    },
    {
      name: 'zoom 2 in the bottom-right corner',
      pic: pic(512, 512, 512, 512),
      zoom: 2,
      offset: { x: -128, y: -128 },
      want: { sx: 256, sy: 256, sw: 256, sh: 256 },
    },
    {
      name: 'uneven preview ratio is sent unrounded',
      pic: pic(1000, 1500, 341, 512),
      zoom: 1,
      offset: { x: 0, y: 0 },
      want: { sx: 0, sy: (85.5 * 1500) / 512, sw: 1000, sh: (341 * 1500) / 512 },
    },
    {
      name: 'a one-pixel picture never gives an empty rectangle',
      pic: pic(1, 1, 1, 1),
      zoom: 4,
      offset: { x: 0, y: 0 },
      want: { sx: 0, sy: 0, sw: 1, sh: 1 },
    },
  ];
  for (const c of cases) {
    it(c.name, () => {
      const got = cropRect(c.pic, c.zoom, c.offset);
      for (const k of ['sx', 'sy', 'sw', 'sh'] as const) expect(got[k], k).toBeCloseTo(c.want[k], 9);
    });
  }
});
