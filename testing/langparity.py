#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks a program's shipped language files against each other: every key of the English file (.eng)
has its Traditional Chinese text (.chs) and the other way round, and no key stands twice in a section
(only the first would ever be read).

    langparity.py FOLDER BASENAME...      e.g. langparity.py build/ringdesk/app ringdesk tabvio
"""
import os
import sys


def sections(path):
    """{section: [keys in order]} of an INI file, names compared without letter case."""
    found = {}
    current = None
    with open(path, encoding="utf-8-sig") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith(";"):
                continue
            if line.startswith("[") and "]" in line:
                current = line[1:line.index("]")].strip().lower()
                found.setdefault(current, [])
            elif "=" in line and current is not None:
                found[current].append(line.split("=", 1)[0].strip().lower())
    return found


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    folder, bases = sys.argv[1], sys.argv[2:]
    problems = []
    for base in bases:
        files = {ext: os.path.join(folder, base + "." + ext) for ext in ("eng", "chs")}
        parsed = {}
        for ext, path in files.items():
            if not os.path.exists(path):
                problems.append(f"{path}: missing")
                continue
            parsed[ext] = sections(path)
            for section, keys in parsed[ext].items():
                twice = sorted({k for k in keys if keys.count(k) > 1})
                if twice:
                    problems.append(f"{base}.{ext} [{section}]: keys given twice: {', '.join(twice)}")
        if len(parsed) != 2:
            continue
        for ext, other in (("eng", "chs"), ("chs", "eng")):
            for section, keys in parsed[ext].items():
                theirs = set(parsed[other].get(section, []))
                lacking = sorted(set(keys) - theirs)
                if lacking:
                    problems.append(f"{base}.{other} [{section}] lacks what {base}.{ext} has: {', '.join(lacking)}")
    for p in problems:
        print(p)
    if not problems:
        print(f"language files agree: {', '.join(bases)}")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
