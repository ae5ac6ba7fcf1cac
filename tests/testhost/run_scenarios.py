#!/usr/bin/env python3
"""Runs JSON-lines scenarios through tally-testhost and checks its replies.

A scenario file (*.jsonl) holds lines of three kinds:
  > {"cmd": ..., "args": ...}    a line sent to the host (also {"dialog": ...})
  < {...}                        one expected output line, in order
  # ...                          a comment (blank lines are skipped too)

Each command line is answered by any number of event/opened lines and then
one reply ({"ok": ...}); the "<" lines after a ">" must match exactly those
lines. Dialog lines are answered by nothing.

Placeholders in expected lines (as whole JSON strings):
  "$ts"    an RFC 3339 time stamp with whole seconds and a numeric offset
  "$date"  a date YYYY-MM-DD
  "$uuid"  a lower-case version 4 UUID
  "$any"   any value
  "${x}"   binds x to the value on first sight; later it must be equal
Objects compare with their key order; an expected object holding
"$rest": true allows further keys (order then unchecked). In sent lines,
"${x}" inside any string is replaced by the bound value.

Every scenario runs against a fresh data folder (XDG_DATA_HOME).
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

PATTERNS = {
    "$ts": re.compile(r"^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}[+-]\d{2}:\d{2}$"),
    "$date": re.compile(r"^\d{4}-\d{2}-\d{2}$"),
    "$uuid": re.compile(r"^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"),
}
BINDING = re.compile(r"^\$\{(\w+)\}$")


class Mismatch(Exception):
    pass


def match(expected, actual, bound, path="$"):
    if isinstance(expected, str):
        if expected == "$any":
            return
        if expected in PATTERNS:
            if not isinstance(actual, str) or not PATTERNS[expected].match(actual):
                raise Mismatch(f"{path}: {json.dumps(actual, ensure_ascii=False)} is not {expected}")
            return
        m = BINDING.match(expected)
        if m:
            name = m.group(1)
            if name not in bound:
                bound[name] = actual
            elif bound[name] != actual:
                raise Mismatch(f"{path}: {actual!r} differs from ${{{name}}} = {bound[name]!r}")
            return
    if isinstance(expected, dict):
        if not isinstance(actual, dict):
            raise Mismatch(f"{path}: expected an object, got {json.dumps(actual, ensure_ascii=False)}")
        rest = expected.get("$rest") is True
        keys = [k for k in expected if k != "$rest"]
        if rest:
            missing = [k for k in keys if k not in actual]
            if missing:
                raise Mismatch(f"{path}: missing keys {missing}")
        elif keys != list(actual):
            raise Mismatch(f"{path}: keys {list(actual)} != expected {keys}")
        for k in keys:
            match(expected[k], actual[k], bound, f"{path}.{k}")
        return
    if isinstance(expected, list):
        if not isinstance(actual, list) or len(actual) != len(expected):
            raise Mismatch(f"{path}: expected {len(expected)} elements, got {json.dumps(actual, ensure_ascii=False)}")
        for i, (e, a) in enumerate(zip(expected, actual)):
            match(e, a, bound, f"{path}[{i}]")
        return
    # Scalars: 1 and 1.0 differ (floats must stay floats), so compare types too.
    if type(expected) is not type(actual) or expected != actual:
        raise Mismatch(f"{path}: expected {json.dumps(expected, ensure_ascii=False)}, "
                       f"got {json.dumps(actual, ensure_ascii=False)}")


def substitute(text, bound):
    def repl(m):
        name = m.group(1)
        if name not in bound:
            raise Mismatch(f"${{{name}}} used before it was bound")
        value = bound[name]
        return value if isinstance(value, str) else json.dumps(value)
    return re.sub(r"\$\{(\w+)\}", repl, text)


def parse_steps(path):
    steps = []  # (line number, sent text, [(line number, expected)])
    for no, raw in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        kind, body = line[0], line[1:].strip()
        if kind == ">":
            steps.append((no, body, []))
        elif kind == "<":
            if not steps:
                raise SystemExit(f"{path}:{no}: expected line before any sent line")
            steps[-1][2].append((no, json.loads(body)))
        else:
            raise SystemExit(f"{path}:{no}: line must start with >, < or #")
    return steps


def run_scenario(host, path, env):
    steps = parse_steps(path)
    with tempfile.TemporaryDirectory(prefix="tally-scenario-") as data:
        proc = subprocess.Popen([host, "--lines"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, text=True, encoding="utf-8",
                                env={**env, "XDG_DATA_HOME": data})
        bound = {}
        try:
            for no, sent, expected in steps:
                text = substitute(sent, bound)
                proc.stdin.write(text + "\n")
                proc.stdin.flush()
                outputs = []
                if "dialog" not in json.loads(text):
                    while True:
                        out = proc.stdout.readline()
                        if not out:
                            raise Mismatch(f"host ended early: {proc.stderr.read()}")
                        outputs.append(json.loads(out))
                        if "ok" in outputs[-1]:
                            break
                if len(outputs) != len(expected):
                    raise Mismatch(f"line {no}: {len(expected)} lines expected, host printed:\n  " +
                                   "\n  ".join(json.dumps(o, ensure_ascii=False) for o in outputs))
                for (eno, e), a in zip(expected, outputs):
                    try:
                        match(e, a, bound)
                    except Mismatch as m:
                        raise Mismatch(f"line {eno}: {m}\n  got: {json.dumps(a, ensure_ascii=False)}")
        finally:
            proc.stdin.close()
            proc.wait(timeout=30)
        if proc.returncode != 0:
            raise Mismatch(f"host exited with {proc.returncode}: {proc.stderr.read()}")


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--host", required=True, help="path of tally-testhost")
    ap.add_argument("paths", nargs="+", help="scenario files or folders of *.jsonl")
    args = ap.parse_args()
    files = []
    for p in map(Path, args.paths):
        files.extend(sorted(p.glob("*.jsonl")) if p.is_dir() else [p])
    failed = 0
    for f in files:
        try:
            run_scenario(args.host, f, dict(os.environ))
            print(f"ok   {f.name}")
        except Mismatch as m:
            failed += 1
            print(f"FAIL {f}: {m}")
    print(f"{len(files) - failed}/{len(files)} scenarios passed")
    return 1 if failed or not files else 0


if __name__ == "__main__":
    sys.exit(main())
