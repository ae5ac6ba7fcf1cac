#!/usr/bin/env python3
"""Renders every badge picture into one PNG for review, with headless Chromium.

    contact_sheet.py SVG_DIR OUT_PNG [ID ...]

Two panels, a light and a dark page. Each cell shows one id: the unlocked and
the locked picture of that page's colour mode at 96 pixels, then at 48 and 32.
The pictures go in as SVG data URLs, the way the page carries them. After the
screenshot every picture's box is checked for drawn pixels, so a picture that
fails to render fails the run. Exits 77 (skipped) when Chromium is missing.
"""
import html
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile
import urllib.parse
import zlib

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from catalogue import IDS  # noqa: E402

CHROMIUM = "/usr/bin/chromium"
COLUMNS = 9
CELL_W, CELL_H = 216, 176
PAD = 16
PANELS = (("light", "#F7F7F5", "#3F4A4D", "locked-light"), ("dark", "#171C1E", "#B5BDBF", "locked-dark"))
# (size, x, y) of the pictures inside a cell: unlocked first, locked second
SLOTS = ((96, 8, 8), (96, 112, 8), (48, 8, 112), (48, 64, 112), (32, 128, 120), (32, 168, 120))


def data_url(path: pathlib.Path) -> str:
    return "data:image/svg+xml;charset=utf-8," + urllib.parse.quote(path.read_text(encoding="utf-8"))


def layout(ids: list[str]) -> tuple[int, int, list[tuple]]:
    """Returns the page size and, per picture, (panel, id, variant, size, x, y)."""
    rows = (len(ids) + COLUMNS - 1) // COLUMNS
    panel_h = rows * CELL_H + 2 * PAD
    width = min(len(ids), COLUMNS) * CELL_W + 2 * PAD
    boxes = []
    for p, (_, _, _, locked) in enumerate(PANELS):
        for i, badge in enumerate(ids):
            cx = PAD + (i % COLUMNS) * CELL_W
            cy = p * panel_h + PAD + (i // COLUMNS) * CELL_H
            for s, (size, x, y) in enumerate(SLOTS):
                variant = "unlocked" if s % 2 == 0 else locked
                boxes.append((p, badge, variant, size, cx + x, cy + y))
    return width, panel_h * len(PANELS), boxes


def page(svg_dir: pathlib.Path, ids: list[str]) -> tuple[str, int, int, list[tuple]]:
    width, height, boxes = layout(ids)
    panel_h = height // len(PANELS)
    parts = ['<!doctype html><html><head><meta charset="utf-8"><style>',
             "body{margin:0}div,img,span{position:absolute}",
             "span{font:11px sans-serif}</style></head><body>"]
    for p, (_, bg, ink, _) in enumerate(PANELS):
        parts.append(f'<div style="left:0;top:{p * panel_h}px;width:{width}px;height:{panel_h}px;background:{bg}"></div>')
        for i, badge in enumerate(ids):
            cx = PAD + (i % COLUMNS) * CELL_W
            cy = p * panel_h + PAD + (i // COLUMNS) * CELL_H
            parts.append(f'<span style="left:{cx + 8}px;top:{cy + 158}px;color:{ink}">{html.escape(badge)}</span>')
    urls = {}
    for _, badge, variant, size, x, y in boxes:
        key = (badge, variant)
        if key not in urls:
            urls[key] = data_url(svg_dir / variant / f"{badge}.svg")
        parts.append(f'<img src="{urls[key]}" alt="" width="{size}" height="{size}" style="left:{x}px;top:{y}px">')
    parts.append("</body></html>")
    return "".join(parts), width, height, boxes


def read_png(path: pathlib.Path) -> tuple[int, int, int, bytes]:
    """Decodes an 8-bit RGB or RGBA PNG into (width, height, channels, rows)."""
    data = path.read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, width = 8, b"", 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise ValueError("unsupported PNG format")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    out = bytearray(height * stride)
    prev = bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        out[y * stride:(y + 1) * stride] = line
        prev = line
    return width, height, channels, bytes(out)


def blank_pictures(png: pathlib.Path, boxes: list[tuple]) -> list[str]:
    """Names the pictures whose box shows (almost) nothing but the background."""
    width, height, channels, pixels = read_png(png)
    blank = []
    for p, badge, variant, size, x, y in boxes:
        bg = PANELS[p][1]
        ref = tuple(int(bg[i:i + 2], 16) for i in (1, 3, 5))
        drawn = 0
        for yy in range(y, min(y + size, height)):
            row = yy * width * channels
            for xx in range(x, min(x + size, width)):
                px = pixels[row + xx * channels:row + xx * channels + 3]
                if sum(abs(px[i] - ref[i]) for i in range(3)) > 24:
                    drawn += 1
        if drawn < size * size // 10:
            blank.append(f"{variant}/{badge}.svg at {size}px")
    return blank


def main(argv: list[str]) -> int:
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    svg_dir, out = pathlib.Path(argv[1]), pathlib.Path(argv[2])
    ids = argv[3:] or IDS
    if not os.access(CHROMIUM, os.X_OK):
        print(f"{CHROMIUM} not found; contact sheet skipped")
        return 77
    text, width, height, boxes = page(svg_dir, ids)
    out.parent.mkdir(parents=True, exist_ok=True)
    work = pathlib.Path(tempfile.mkdtemp(prefix="badge-sheet-"))
    try:
        sheet = work / "sheet.html"
        sheet.write_text(text, encoding="utf-8")
        cmd = [CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--hide-scrollbars", "--force-device-scale-factor=1", f"--user-data-dir={work / 'profile'}",
               f"--screenshot={out}", f"--window-size={width},{height}", sheet.as_uri()]
        if out.exists():
            out.unlink()
        run = subprocess.run(cmd, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=120)
        if not out.exists():
            print(run.stderr[-2000:], file=sys.stderr)
            print("Chromium wrote no screenshot", file=sys.stderr)
            return 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    blank = blank_pictures(out, boxes)
    for name in blank:
        print(f"not rendered: {name}", file=sys.stderr)
    print(f"contact sheet: {out} ({width}x{height}, {len(boxes)} pictures)")
    return 1 if blank else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
