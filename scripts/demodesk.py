#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""For the desk demo: waits until ringdesk has logged a given number of calls in its SQLite file,
then prints the newest call and the contact it was shown with."""
import sqlite3
import sys
import time


def main() -> int:
    if len(sys.argv) != 4:
        print("usage: demodesk.py DATABASE CALLS SECONDS", file=sys.stderr)
        return 2
    path, calls, seconds = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
    deadline = time.monotonic() + seconds
    while True:
        try:
            with sqlite3.connect(f"file:{path}?mode=ro", uri=True, timeout=2) as db:
                if db.execute("SELECT COUNT(*) FROM Logs").fetchone()[0] >= calls:
                    tele, when = db.execute(
                        "SELECT Tele, CTime FROM Logs ORDER BY ID DESC LIMIT 1").fetchone()
                    row = db.execute(
                        "SELECT [User] FROM Users WHERE ? IN (Tele1, Tele2, Tele3, Tele4, Tele5, Tele6) "
                        "ORDER BY ID LIMIT 1", (tele,)).fetchone()
                    who = row[0] if row else "none (unknown caller: a new contact is opened for it)"
                    print(f"[ringdesk] call {tele} at {when} logged; contact: {who}", flush=True)
                    return 0
        except sqlite3.Error:
            pass  # not made yet, or busy for a moment
        if time.monotonic() > deadline:
            print(f"[ringdesk] no call logged within {seconds:.0f} s", flush=True)
            return 1
        time.sleep(0.1)


if __name__ == "__main__":
    sys.exit(main())
