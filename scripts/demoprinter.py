#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A plain ringwatch TCP client for the demo: prints every text the service sends."""
import os
import signal
import socket
import sys
import time

codepage = os.environ.get("RINGSUITE_CODEPAGE", "gb18030")
if codepage.upper().replace("-", "") == "UTF8":
    codepage = "utf-8"


def main() -> int:
    port = int(sys.argv[1])
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    deadline = time.monotonic() + 10
    while True:
        try:
            sock = socket.create_connection(("127.0.0.1", port), timeout=1)
            break
        except OSError:
            if time.monotonic() > deadline:
                print("[client] cannot reach ringwatch on port %d" % port, flush=True)
                return 1
            time.sleep(0.1)
    sock.settimeout(None)
    while True:
        data = sock.recv(4096)
        if not data:
            print("[client] the service closed the connection", flush=True)
            return 0
        print("[client] " + data.decode(codepage, errors="replace"), flush=True)


if __name__ == "__main__":
    try:
        sys.exit(main())
    except KeyboardInterrupt:
        sys.exit(0)
