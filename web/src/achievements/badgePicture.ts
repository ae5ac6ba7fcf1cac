/// <reference types="vite/client" />
// The badge pictures of the system achievements: every SVG under
// assets/achievements/svg/<variant>/<id>.svg is compiled into the page script
// and handed out as a data URL, so no picture is fetched at run time.

export type BadgeVariant = 'unlocked' | 'locked-light' | 'locked-dark';

const sources = import.meta.glob<string>('../../assets/achievements/svg/*/*.svg', {
  query: '?raw',
  import: 'default',
  eager: true,
});

export function svgDataUrl(svg: string): string {
  return `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`;
}

/** Indexes SVG texts by "<variant>/<id>", taken from paths ending in <variant>/<id>.svg. */
export function indexPictures(files: Record<string, string>): Map<string, string> {
  const index = new Map<string, string>();
  for (const [path, svg] of Object.entries(files)) {
    const match = /([^/]+)\/([^/]+)\.svg$/.exec(path);
    if (match) index.set(`${match[1]}/${match[2]}`, svgDataUrl(svg));
  }
  return index;
}

const pictures = indexPictures(sources);

/** The picture of one achievement in one variant, or undefined when the page carries none. */
export function badgePicture(variant: BadgeVariant, id: string): string | undefined {
  return pictures.get(`${variant}/${id}`);
}
