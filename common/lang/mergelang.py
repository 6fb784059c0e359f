#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""mergelang.py OUT INPUT...: one language file from fragments.

Sections of the same name (without regard to case) are joined under the first of them, in the
order met, so that a program's file holds each section once however many fragments add to it. A key
that several fragments give with the same text (each window's fragment stands alone in its own tests)
is kept once; the same key with different texts is an error, since only the first would be read.
Fragments are UTF-8; the result is UTF-8 with LF line ends."""
import os
import sys


def main():
    out, inputs = sys.argv[1], sys.argv[2:]
    order, sections = [], {}
    given = {}  # (section, key) -> (text, fragment)
    conflicts = []
    for path in inputs:
        current = None
        with open(path, encoding="utf-8-sig") as f:
            for line in f.read().splitlines():
                stripped = line.strip()
                if stripped.startswith("[") and "]" in stripped:
                    name = stripped[1:stripped.index("]")].strip()
                    current = name.lower()
                    if current not in sections:
                        order.append(current)
                        sections[current] = [f"[{name}]"]
                    while sections[current][-1].strip() == "":
                        sections[current].pop()  # joined lines follow without a gap
                    continue
                if current is None:
                    current = ""
                    if current not in sections:
                        order.insert(0, current)
                        sections[current] = []
                if "=" in stripped and not stripped.startswith(";"):
                    key, value = stripped.split("=", 1)
                    seen = given.get((current, key.strip().lower()))
                    if seen is not None:
                        if seen[0] != value:
                            conflicts.append(f"[{current}] {key.strip()}: {seen[1]} and {path} differ")
                        continue
                    given[(current, key.strip().lower())] = (value, path)
                if stripped or sections[current][-1:] != [""]:
                    sections[current].append(line)
    if conflicts:
        for c in conflicts:
            print(f"mergelang: {out}: {c}", file=sys.stderr)
        sys.exit(1)
    text = []
    for name in order:
        lines = sections[name]
        while lines and not lines[-1].strip():
            lines.pop()
        if lines:
            text.extend(lines)
            text.append("")
    tmp = out + ".tmp"
    with open(tmp, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(text))  # each section ends with an empty line, so the text ends with "\n"
    os.replace(tmp, out)


if __name__ == "__main__":
    main()
