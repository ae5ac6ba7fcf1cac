#!/usr/bin/env python3
"""Checks the 81 badge pictures: canvas, title, drawing rules, palette, and that
each locked picture is its unlocked picture with only the colours substituted.

    check_badges.py SVG_DIR           check every picture, list every fault
    check_badges.py --self-test SVG_DIR
                                      prove that broken pictures are caught
"""
import math
import pathlib
import re
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from catalogue import IDS, NAMES, VARIANTS  # noqa: E402

NS = "{http://www.w3.org/2000/svg}"
LOCKED_SUFFIX = " · 未解锁"
# colour role -> colour of unlocked, locked-light, locked-dark
PALETTE = {
    "outline": ("#233E42", "#74797A", "#A1A8AA"),
    "teal": ("#347D77", "#A2A8A9", "#4D5456"),
    "sage": ("#83BDA9", "#C5C9C9", "#535B5E"),
    "mint": ("#C6E2CF", "#DADDDC", "#5E6567"),
    "coral": ("#DC704F", "#A7AAAC", "#667074"),
    "gold": ("#E4B15E", "#C6C8C6", "#53595B"),
    "peach": ("#F3AC83", "#D0D1CE", "#596164"),
    "cream": ("#FFF1CD", "#F4F3EF", "#3A4144"),
}
PATHS, CIRCLES = (4, 19), (0, 4)
STROKE_WIDTHS = (2.4, 5.0)
CANVAS = 96.0
FRAME_SPAN = 80.0  # a shape this wide and this tall is a background disc or frame
SHAPE_ATTRS = {"path": {"d"}, "circle": {"cx", "cy", "r"}}
PAINT_ATTRS = {"fill", "stroke", "stroke-width"}


def variant_colours(variant: str) -> set[str]:
    return {colours[VARIANTS.index(variant)] for colours in PALETTE.values()}


# ---- geometry ---------------------------------------------------------------

NUMBER = re.compile(r"[-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?")
TOKEN = re.compile(r"([MmLlHhVvCcSsQqTtAaZz])|([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)|([\s,]+)|(.)")
ARITY = {"M": 2, "L": 2, "H": 1, "V": 1, "C": 6, "S": 4, "Q": 4, "T": 2, "A": 7, "Z": 0}


def path_points(d: str) -> list[list[tuple[float, float]]]:
    """Flattens path data into one point list per subpath (curves sampled)."""
    tokens = []
    for cmd, num, _, bad in TOKEN.findall(d):
        if bad:
            raise ValueError(f"bad character {bad!r} in path data")
        if cmd:
            tokens.append(cmd)
        elif num:
            tokens.append(float(num))
    if not tokens or tokens[0] not in ("M", "m"):
        raise ValueError("path data must start with a moveto")
    subpaths: list[list[tuple[float, float]]] = []
    x = y = sx = sy = 0.0
    last_ctrl = None  # reflected control point for S and T
    i, cmd = 0, None
    while i < len(tokens):
        if isinstance(tokens[i], str):
            cmd = tokens[i]
            i += 1
        elif cmd in (None, "Z", "z"):
            raise ValueError("numbers without a command in path data")
        up, rel = cmd.upper(), cmd.islower()
        args = tokens[i:i + ARITY[up]]
        if len(args) != ARITY[up] or any(isinstance(a, str) for a in args):
            raise ValueError(f"wrong number of arguments for {cmd}")
        i += ARITY[up]
        ox, oy = (x, y) if rel else (0.0, 0.0)
        ctrl = None
        if up == "M":
            x, y = args[0] + ox, args[1] + oy
            sx, sy = x, y
            pts = [(x, y)]
            subpaths.append(pts)
            cmd = "l" if rel else "L"  # further pairs are linetos
        elif up == "L":
            x, y = args[0] + ox, args[1] + oy
            pts.append((x, y))
        elif up == "H":
            x = args[0] + ox
            pts.append((x, y))
        elif up == "V":
            y = args[0] + oy
            pts.append((x, y))
        elif up in ("C", "S", "Q", "T"):
            if up == "C":
                c1 = (args[0] + ox, args[1] + oy)
                c2, end = (args[2] + ox, args[3] + oy), (args[4] + ox, args[5] + oy)
            elif up == "S":
                c1 = (2 * x - last_ctrl[0], 2 * y - last_ctrl[1]) if last_ctrl and last_ctrl[2] == "C" else (x, y)
                c2, end = (args[0] + ox, args[1] + oy), (args[2] + ox, args[3] + oy)
            elif up == "Q":
                q, end = (args[0] + ox, args[1] + oy), (args[2] + ox, args[3] + oy)
            else:
                q = (2 * x - last_ctrl[0], 2 * y - last_ctrl[1]) if last_ctrl and last_ctrl[2] == "Q" else (x, y)
                end = (args[0] + ox, args[1] + oy)
            for k in range(1, 17):
                t = k / 16
                if up in ("C", "S"):
                    px = (1 - t) ** 3 * x + 3 * (1 - t) ** 2 * t * c1[0] + 3 * (1 - t) * t * t * c2[0] + t ** 3 * end[0]
                    py = (1 - t) ** 3 * y + 3 * (1 - t) ** 2 * t * c1[1] + 3 * (1 - t) * t * t * c2[1] + t ** 3 * end[1]
                else:
                    px = (1 - t) ** 2 * x + 2 * (1 - t) * t * q[0] + t * t * end[0]
                    py = (1 - t) ** 2 * y + 2 * (1 - t) * t * q[1] + t * t * end[1]
                pts.append((px, py))
            ctrl = (c2[0], c2[1], "C") if up in ("C", "S") else (q[0], q[1], "Q")
            x, y = end
        elif up == "A":
            end = (args[5] + ox, args[6] + oy)
            pts.extend(arc_points((x, y), end, *args[:5]))
            x, y = end
        elif up == "Z":
            x, y = sx, sy
            pts.append((x, y))
        last_ctrl = ctrl
    return subpaths


def arc_points(start, end, rx, ry, angle, large, sweep):
    """Samples an elliptical arc given in SVG endpoint form."""
    rx, ry = abs(rx), abs(ry)
    if rx == 0 or ry == 0 or start == end:
        return [end]
    phi = math.radians(angle)
    cos_p, sin_p = math.cos(phi), math.sin(phi)
    dx, dy = (start[0] - end[0]) / 2, (start[1] - end[1]) / 2
    x1 = cos_p * dx + sin_p * dy
    y1 = -sin_p * dx + cos_p * dy
    scale = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry)
    if scale > 1:
        rx, ry = rx * math.sqrt(scale), ry * math.sqrt(scale)
    num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1
    den = rx * rx * y1 * y1 + ry * ry * x1 * x1
    coef = math.sqrt(max(0.0, num / den)) * (-1 if bool(large) == bool(sweep) else 1)
    cx1, cy1 = coef * rx * y1 / ry, -coef * ry * x1 / rx
    cx = cos_p * cx1 - sin_p * cy1 + (start[0] + end[0]) / 2
    cy = sin_p * cx1 + cos_p * cy1 + (start[1] + end[1]) / 2
    t1 = math.atan2((y1 - cy1) / ry, (x1 - cx1) / rx)
    t2 = math.atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx)
    delta = t2 - t1
    if sweep and delta < 0:
        delta += 2 * math.pi
    elif not sweep and delta > 0:
        delta -= 2 * math.pi
    out = []
    for k in range(1, 33):
        t = t1 + delta * k / 32
        out.append((cx + rx * math.cos(t) * cos_p - ry * math.sin(t) * sin_p,
                    cy + rx * math.cos(t) * sin_p + ry * math.sin(t) * cos_p))
    return out


def matrix_mul(m, t):
    return (m[0] * t[0] + m[2] * t[1], m[1] * t[0] + m[3] * t[1],
            m[0] * t[2] + m[2] * t[3], m[1] * t[2] + m[3] * t[3],
            m[0] * t[4] + m[2] * t[5] + m[4], m[1] * t[4] + m[3] * t[5] + m[5])


def parse_transform(text: str):
    """Returns the affine matrix (a, b, c, d, e, f) of an SVG transform list."""
    m = (1.0, 0.0, 0.0, 1.0, 0.0, 0.0)
    items = re.findall(r"(\w+)\s*\(([^)]*)\)", text)
    if not items or re.sub(r"\w+\s*\([^)]*\)|[\s,]", "", text):
        raise ValueError(f"bad transform {text!r}")
    for name, raw in items:
        v = [float(n) for n in NUMBER.findall(raw)]
        if name == "translate" and len(v) in (1, 2):
            t = (1, 0, 0, 1, v[0], v[1] if len(v) == 2 else 0)
        elif name == "scale" and len(v) in (1, 2):
            t = (v[0], 0, 0, v[-1], 0, 0)
        elif name == "rotate" and len(v) in (1, 3):
            a = math.radians(v[0])
            cx, cy = (v[1], v[2]) if len(v) == 3 else (0, 0)
            ca, sa = math.cos(a), math.sin(a)
            t = (ca, sa, -sa, ca, cx - ca * cx + sa * cy, cy - sa * cx - ca * cy)
        elif name == "matrix" and len(v) == 6:
            t = tuple(v)
        else:
            raise ValueError(f"bad transform {name}({raw})")
        m = matrix_mul(m, t)
    return m


def apply(m, pts):
    return [(m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]) for x, y in pts]


def shape_points(el) -> list[list[tuple[float, float]]]:
    """Returns the outline points of a shape, one list per closed or open part."""
    if el.tag == NS + "path":
        return path_points(el.get("d", ""))
    cx, cy, r = (float(el.get(k)) for k in ("cx", "cy", "r"))
    if r <= 0:
        raise ValueError("circle radius must be positive")
    return [[(cx + r * math.cos(k * math.pi / 32), cy + r * math.sin(k * math.pi / 32)) for k in range(64)]]


# ---- one picture ------------------------------------------------------------

def check_picture(text: str, badge: str, variant: str) -> list[str]:
    """Returns the faults of one picture (empty when it keeps every rule)."""
    try:
        root = ET.fromstring(text)
    except ET.ParseError as e:
        return [f"not well-formed XML: {e}"]
    faults = []
    colours = variant_colours(variant)
    outline = PALETTE["outline"][VARIANTS.index(variant)]

    if root.tag != NS + "svg":
        faults.append("root is not an SVG element in the SVG namespace")
    want_root = {"width": "96", "height": "96", "viewBox": "0 0 96 96", "role": "img"}
    if dict(root.attrib) != want_root:
        faults.append(f"root attributes {dict(root.attrib)} are not {want_root}")
    kids = list(root)
    if [k.tag for k in kids] != [NS + "title", NS + "g"]:
        return faults + ["the root must hold exactly a title and then one group"]
    title, group = kids
    want_title = NAMES[badge] + ("" if variant == "unlocked" else LOCKED_SUFFIX)
    if title.text != want_title or len(title) or title.attrib:
        faults.append(f"title {title.text!r} is not {want_title!r}")
    want_group = {"fill": "none", "stroke": outline, "stroke-width": "3",
                  "stroke-linecap": "round", "stroke-linejoin": "round"}
    if dict(group.attrib) != want_group:
        faults.append(f"group attributes {dict(group.attrib)} are not {want_group}")
    for el in root.iter():
        if ((el.text or "").strip() and el is not title) or (el.tail or "").strip():
            faults.append(f"stray text in <{el.tag.removeprefix(NS)}>")

    counts = {"path": 0, "circle": 0}

    def walk(parent, matrix):
        for el in parent:
            tag = el.tag.removeprefix(NS)
            if tag == "g":
                if set(el.attrib) != {"transform"}:
                    faults.append("a nested group may carry a transform and nothing else")
                    continue
                try:
                    walk(el, matrix_mul(matrix, parse_transform(el.get("transform"))))
                except ValueError as e:
                    faults.append(str(e))
                continue
            if tag not in SHAPE_ATTRS:
                faults.append(f"<{tag}> is not allowed; only path, circle and nested groups")
                continue
            counts[tag] += 1
            check_shape(el, tag, matrix)

    def check_shape(el, tag, matrix):
        extra = set(el.attrib) - SHAPE_ATTRS[tag] - PAINT_ATTRS
        if extra or not SHAPE_ATTRS[tag] <= set(el.attrib):
            faults.append(f"<{tag}> attributes {sorted(el.attrib)} are not allowed")
            return
        fill = el.get("fill")
        if fill is None:
            faults.append(f"<{tag}> sets no fill")
        elif fill != "none" and fill not in colours:
            faults.append(f"<{tag}> fill {fill} is not a {variant} palette colour")
        stroke = el.get("stroke")
        if stroke is not None and stroke not in colours:
            faults.append(f"<{tag}> stroke {stroke} is not a {variant} palette colour")
        width = 3.0
        if el.get("stroke-width") is not None:
            try:
                width = float(el.get("stroke-width"))
            except ValueError:
                width = -1.0
            if not STROKE_WIDTHS[0] <= width <= STROKE_WIDTHS[1]:
                faults.append(f"<{tag}> stroke-width {el.get('stroke-width')} is outside 2.4 to 5")
        try:
            parts = [apply(matrix, part) for part in shape_points(el)]
        except (ValueError, TypeError) as e:
            faults.append(f"<{tag}> geometry: {e}")
            return
        half = width / 2
        for part in parts:
            xs, ys = [p[0] for p in part], [p[1] for p in part]
            if min(xs) - half < 0 or min(ys) - half < 0 or max(xs) + half > CANVAS or max(ys) + half > CANVAS:
                faults.append(f"<{tag}> reaches outside the 96 x 96 canvas")
            if max(xs) - min(xs) >= FRAME_SPAN and max(ys) - min(ys) >= FRAME_SPAN:
                faults.append(f"<{tag}> spans the whole canvas: no background disc or frame")

    walk(group, (1.0, 0.0, 0.0, 1.0, 0.0, 0.0))
    if not PATHS[0] <= counts["path"] <= PATHS[1]:
        faults.append(f"{counts['path']} paths; 4 to 19 are allowed")
    if not CIRCLES[0] <= counts["circle"] <= CIRCLES[1]:
        faults.append(f"{counts['circle']} circles; 0 to 4 are allowed")
    return faults


# ---- locked against unlocked ------------------------------------------------

def check_locked(unlocked: str, locked: str, variant: str) -> list[str]:
    """Faults unless `locked` is `unlocked` with only title and colours substituted."""
    try:
        a, b = ET.fromstring(unlocked), ET.fromstring(locked)
    except ET.ParseError as e:
        return [f"not well-formed XML: {e}"]
    column = VARIANTS.index(variant)
    swap = {colours[0]: colours[column] for colours in PALETTE.values()}
    faults = []
    ea, eb = list(a.iter()), list(b.iter())
    if [e.tag for e in ea] != [e.tag for e in eb]:
        return ["the elements differ from the unlocked picture"]
    for x, y in zip(ea, eb):
        if set(x.attrib) != set(y.attrib):
            faults.append(f"<{x.tag.removeprefix(NS)}> attributes differ from the unlocked picture")
            continue
        for key, value in x.attrib.items():
            want = swap.get(value, "?" + value) if key in ("fill", "stroke") and value != "none" else value
            if y.get(key) != want:
                faults.append(f"<{x.tag.removeprefix(NS)}> {key}={y.get(key)!r}, substitution gives {want!r}")
        if x.tag == NS + "title":
            if y.text != (x.text or "") + LOCKED_SUFFIX:
                faults.append(f"title {y.text!r} is not the unlocked title with {LOCKED_SUFFIX!r}")
        elif (x.text or "").strip() != (y.text or "").strip():
            faults.append("text differs from the unlocked picture")
    return faults


# ---- all pictures -----------------------------------------------------------

def check_all(svg_dir: pathlib.Path) -> list[str]:
    faults = []
    for variant in VARIANTS:
        folder = svg_dir / variant
        found = {p.name for p in folder.iterdir()} if folder.is_dir() else set()
        want = {f"{badge}.svg" for badge in IDS}
        for name in sorted(want - found):
            faults.append(f"{variant}/{name}: missing")
        for name in sorted(found - want):
            faults.append(f"{variant}/{name}: not an achievement picture")
    for badge in IDS:
        texts = {}
        for variant in VARIANTS:
            path = svg_dir / variant / f"{badge}.svg"
            if path.is_file():
                texts[variant] = path.read_text(encoding="utf-8")
                faults += [f"{variant}/{badge}.svg: {f}" for f in check_picture(texts[variant], badge, variant)]
        if "unlocked" in texts:
            for variant in VARIANTS[1:]:
                if variant in texts:
                    faults += [f"{variant}/{badge}.svg: {f}"
                               for f in check_locked(texts["unlocked"], texts[variant], variant)]
    return faults


# ---- self test: broken pictures must be caught ------------------------------

def self_test(svg_dir: pathlib.Path) -> list[str]:
    badge = IDS[0]
    good = (svg_dir / "unlocked" / f"{badge}.svg").read_text(encoding="utf-8")
    good_dark = (svg_dir / "locked-dark" / f"{badge}.svg").read_text(encoding="utf-8")
    if check_picture(good, badge, "unlocked") or check_locked(good, good_dark, "locked-dark"):
        return ["the sample pictures are not clean"]
    def add(shapes: str, text: str = good) -> str:
        head, tail = text.rsplit("\n  </g>", 1)
        return head + shapes + "\n  </g>" + tail

    line = '\n    <path d="M 10 10 L 20 20" fill="none"/>'
    dot = '\n    <circle cx="48" cy="48" r="2" fill="#FFF1CD"/>'
    cases = [  # (what is broken, picture text, variant)
        ("colour outside the palette", add('\n    <path d="M 10 10 L 20 20" fill="#DC7050"/>'), "unlocked"),
        ("locked colour in unlocked", add('\n    <path d="M 10 10 L 20 20" fill="#A7AAAC"/>'), "unlocked"),
        ("stroke outside the palette", add('\n    <path d="M 10 10 L 20 20" fill="none" stroke="#000000"/>'),
         "unlocked"),
        ("shape without fill", add('\n    <path d="M 10 10 L 20 20"/>'), "unlocked"),
        ("thin stroke", add('\n    <path d="M 10 10 L 20 20" fill="none" stroke-width="2"/>'), "unlocked"),
        ("thick stroke", add('\n    <path d="M 10 10 L 20 20" fill="none" stroke-width="6"/>'), "unlocked"),
        ("background disc", add('\n    <circle cx="48" cy="48" r="44" fill="#FFF1CD"/>'), "unlocked"),
        ("background frame", add('\n    <path d="M 6 6 L 90 6 L 90 90 L 6 90 Z" fill="none"/>'), "unlocked"),
        ("shape off the canvas", add('\n    <path d="M 86 10 A 10 10 0 0 1 86 30" fill="none"/>'), "unlocked"),
        ("rotated off the canvas", add('\n    <g transform="rotate(45 48 48)"><path d="M 4 4 L 10 10" fill="none"/></g>'),
         "unlocked"),
        ("five circles", add(dot * 5), "unlocked"),
        ("twenty paths", add(line * 20), "unlocked"),
        ("three paths", re.sub(r"\n    <path [^\n]*", "", good), "unlocked"),
        ("wrong title", good.replace(NAMES[badge], NAMES[IDS[1]]), "unlocked"),
        ("missing role", good.replace(' role="img"', ""), "unlocked"),
        ("group stroke width", good.replace('stroke-width="3" stroke-linecap', 'stroke-width="4" stroke-linecap'),
         "unlocked"),
        ("an ellipse", add('\n    <ellipse cx="48" cy="48" rx="4" ry="2" fill="none"/>'), "unlocked"),
        ("opacity", good.replace("<path ", '<path opacity="0.5" ', 1), "unlocked"),
        ("broken path data", good.replace('d="M', 'd="X', 1), "unlocked"),
        ("unlocked title on a locked picture", good_dark.replace(LOCKED_SUFFIX, ""), "locked-dark"),
    ]
    misses = [name for name, text, variant in cases if not check_picture(text, badge, variant)]
    locked_cases = [
        ("a moved shape", good_dark.replace('d="M ', 'd="M 1', 1)),
        ("light colours in the dark picture", good_dark.replace("#667074", "#A7AAAC", 1)),
        ("an unchanged title", good_dark.replace(LOCKED_SUFFIX, "")),
        ("a changed stroke width", good_dark.replace('stroke-width="3" stroke-linecap', 'stroke-width="4" stroke-linecap')),
        ("an extra shape", add(dot, good_dark)),
    ]
    misses += [name for name, text in locked_cases if not check_locked(good, text, "locked-dark")]
    return [f"self test: {name} was not caught" for name in misses]


def main(argv: list[str]) -> int:
    args = argv[1:]
    selftest = bool(args) and args[0] == "--self-test"
    if selftest:
        args = args[1:]
    if len(args) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    svg_dir = pathlib.Path(args[0])
    faults = self_test(svg_dir) if selftest else check_all(svg_dir)
    for fault in faults:
        print(fault, file=sys.stderr)
    checked = "self test" if selftest else f"{len(IDS) * len(VARIANTS)} badge pictures"
    print(f"{checked}: {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
