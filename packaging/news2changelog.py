#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the Debian changelog of the packages from NEWS.md.

    news2changelog.py NEWS.md PACKAGE "MAINTAINER <ADDRESS>" > changelog
"""
import datetime
import re
import sys

HEADING = re.compile(r"^## (\S+) \((\d{4}-\d{2}-\d{2})\)\s*$")


def releases(lines):
    """Yields (version, date, [change text]) for each release heading, newest first as written."""
    release = None
    for line in lines:
        line = line.rstrip()
        heading = HEADING.match(line)
        if heading:
            if release:
                yield release
            release = (heading.group(1), heading.group(2), [])
        elif release and line.startswith("- "):
            release[2].append(line[2:].strip())
        elif release and line.startswith("  ") and release[2]:
            release[2][-1] += " " + line.strip()
    if release:
        yield release


def wrap(text, width=76):
    """Breaks a change into lines for the changelog: '  * ' first, then four spaces."""
    lines, current = [], ""
    for word in text.split():
        if current and len(current) + 1 + len(word) > width - 4:
            lines.append(current)
            current = word
        else:
            current = f"{current} {word}" if current else word
    lines.append(current)
    return ["  * " + lines[0]] + ["    " + rest for rest in lines[1:]]


def changelog(lines, package, maintainer):
    out = []
    for version, day, changes in releases(lines):
        if not changes:
            raise ValueError(f"release {version} lists no changes")
        # Noon UTC: the day the release was made, the same on every build machine.
        stamp = datetime.datetime.strptime(day, "%Y-%m-%d").replace(
            hour=12, tzinfo=datetime.timezone.utc)
        out.append(f"{package} ({version}) unstable; urgency=medium")
        out.append("")
        for change in changes:
            out.extend(wrap(change))
        out.append("")
        out.append(f" -- {maintainer}  {stamp.strftime('%a, %d %b %Y %H:%M:%S +0000')}")
        out.append("")
    if not out:
        raise ValueError("no release heading '## VERSION (YYYY-MM-DD)' found")
    return "\n".join(out[:-1]) + "\n"


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    with open(sys.argv[1], encoding="utf-8") as news:
        sys.stdout.write(changelog(news, sys.argv[2], sys.argv[3]))


if __name__ == "__main__":
    main()
