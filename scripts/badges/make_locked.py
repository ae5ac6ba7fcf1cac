#!/usr/bin/env python3
"""Writes the locked-light and locked-dark badge pictures from the unlocked ones.

Only the title and the colours change: every fill and stroke colour of an
unlocked picture is replaced through the table below, and " · 未解锁" is
appended to the title. Run it after editing any unlocked picture:

    python3 scripts/badges/make_locked.py [SVG_DIR]

SVG_DIR defaults to web/assets/achievements/svg of this repository.
"""
import pathlib
import re
import sys

# unlocked colour -> (locked-light, locked-dark)
COLOURS = {
    "#233E42": ("#74797A", "#A1A8AA"),  # outline
    "#347D77": ("#A2A8A9", "#4D5456"),  # teal
    "#83BDA9": ("#C5C9C9", "#535B5E"),  # sage
    "#C6E2CF": ("#DADDDC", "#5E6567"),  # mint
    "#DC704F": ("#A7AAAC", "#667074"),  # coral
    "#E4B15E": ("#C6C8C6", "#53595B"),  # gold
    "#F3AC83": ("#D0D1CE", "#596164"),  # peach
    "#FFF1CD": ("#F4F3EF", "#3A4144"),  # cream
}
VARIANTS = ("locked-light", "locked-dark")
LOCKED_SUFFIX = " · 未解锁"

COLOUR_ATTR = re.compile(r'\b(fill|stroke)="(#[0-9A-Fa-f]{6})"')
TITLE = re.compile(r"<title>([^<]*)</title>")


class BadgeError(Exception):
    pass


def lock(svg_text: str, variant: str) -> str:
    """Returns the locked picture of `variant` for one unlocked picture."""
    column = VARIANTS.index(variant)

    def recolour(match: re.Match) -> str:
        colour = match.group(2).upper()
        if colour not in COLOURS:
            raise BadgeError(f"colour {match.group(2)} is not in the palette")
        return f'{match.group(1)}="{COLOURS[colour][column]}"'

    titles = TITLE.findall(svg_text)
    if len(titles) != 1:
        raise BadgeError("expected exactly one <title>")
    text = TITLE.sub(lambda m: f"<title>{m.group(1)}{LOCKED_SUFFIX}</title>", svg_text)
    return COLOUR_ATTR.sub(recolour, text)


def main(argv: list[str]) -> int:
    root = pathlib.Path(__file__).resolve().parents[2]
    svg_dir = pathlib.Path(argv[1]) if len(argv) > 1 else root / "web/assets/achievements/svg"
    sources = sorted((svg_dir / "unlocked").glob("*.svg"))
    if not sources:
        print(f"no unlocked pictures in {svg_dir}", file=sys.stderr)
        return 1
    for variant in VARIANTS:
        (svg_dir / variant).mkdir(exist_ok=True)
    for source in sources:
        text = source.read_text(encoding="utf-8")
        for variant in VARIANTS:
            try:
                locked = lock(text, variant)
            except BadgeError as e:
                print(f"{source.name}: {e}", file=sys.stderr)
                return 1
            (svg_dir / variant / source.name).write_text(locked, encoding="utf-8")
    print(f"wrote {len(sources) * len(VARIANTS)} locked pictures")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
