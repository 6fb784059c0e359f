#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Calls lost and late on the box side of the listening service, per 1,000 calls.

Runs boxsim (a box on a pty) and `ringwatch --headless` in private folders, with one TCP client on
loopback, and counts what the client is told in three situations:

  burst      12 records written to the pty in one piece, repeatedly
  truncated  a record header whose declared length (10, 40, 250) never arrives, then 5 genuine
             calls, each written on its own
  restart    ringwatch stopped, 10 calls rung on the box meanwhile, ringwatch started again and the
             box opened: the 10 calls waiting on the line

A call is on time when its announcement came before the next write to the box (for a restart:
within the round), late when it came only later, lost when it never came.

  bench/receiveprobe.py --build BUILD_DIR [--calls N] [--restart-rounds N] [--only SCENARIO]
"""

import argparse
import os
import re
import select
import signal
import socket
import subprocess
import sys
import tempfile
import time

ANNOUNCE = re.compile(rb"#(\d+) \d{4}-\d\d-\d\d \d\d:\d\d:\d\d")


def checksum(data):
    return (256 - sum(data) % 256) % 256


def record(number, date="05011234"):
    """A single-data record: preamble, type 0x04, length, MMDDhhmm + number, checksum."""
    body = (date + number).encode("ascii")
    message = bytes([0x04, len(body)]) + body
    return b"\x55" * 6 + message + bytes([checksum(message)])


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class BoxSim:
    def __init__(self, program):
        self.proc = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL)
        self.path = self.proc.stdout.readline().decode().strip()

    def command(self, line):
        self.proc.stdin.write((line + "\n").encode())
        self.proc.stdin.flush()
        answer = self.proc.stdout.readline().decode().strip()
        if answer != "ok":
            raise RuntimeError("boxsim: %s: %s" % (line, answer))

    def raw(self, data):
        self.command("raw " + data.hex())

    def quit(self):
        try:
            self.command("quit")
        except Exception:
            pass
        self.proc.wait(timeout=5)


class Service:
    def __init__(self, program, folder, env):
        self.proc = subprocess.Popen([program, "--headless"], env=env, cwd=folder,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def stop(self):
        self.proc.send_signal(signal.SIGTERM)
        try:
            self.proc.wait(timeout=5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()


class Client:
    def __init__(self, port, deadline=10.0):
        end = time.monotonic() + deadline
        while True:
            try:
                self.sock = socket.create_connection(("127.0.0.1", port), timeout=1)
                break
            except OSError:
                if time.monotonic() > end:
                    raise
                time.sleep(0.02)
        self.sock.setblocking(False)
        self.pending = b""
        self.calls = []  # numbers in the order announced

    def poll(self, seconds):
        """Reads for up to `seconds`; the numbers announced meanwhile."""
        got = []
        end = time.monotonic() + seconds
        while True:
            left = end - time.monotonic()
            if left <= 0:
                break
            ready, _, _ = select.select([self.sock], [], [], left)
            if not ready:
                break
            chunk = self.sock.recv(65536)
            if not chunk:
                break
            self.pending += chunk
            last = 0
            for m in ANNOUNCE.finditer(self.pending):
                got.append(m.group(1).decode())
                last = m.end()
            self.pending = self.pending[last:]
        self.calls += got
        return got

    def wait_for(self, numbers, seconds):
        """Waits until every number of `numbers` was announced or the time is up."""
        want = set(numbers)
        seen = []
        end = time.monotonic() + seconds
        while want - set(seen) and time.monotonic() < end:
            seen += self.poll(min(0.01, max(0.0, end - time.monotonic())))
        return seen

    def send(self, text):
        self.sock.sendall(text.encode())

    def close(self):
        self.sock.close()


class Tally:
    def __init__(self, name):
        self.name = name
        self.sent = []
        self.on_time = set()
        self.announced = []

    def report(self):
        sent = len(self.sent)
        announced = set(self.announced)
        lost = sum(1 for n in self.sent if n not in announced)
        late = sum(1 for n in self.sent if n in announced and n not in self.on_time)
        order = [n for n in self.announced if n in set(self.sent)]
        in_order = order == sorted(order, key=self.sent.index)
        per = 1000.0 / sent if sent else 0
        print("%-10s calls %5d  lost %6.1f  late %6.1f  per 1000  (lost %d, late %d%s)"
              % (self.name, sent, lost * per, late * per, lost, late,
                 "" if in_order else ", out of order"))
        sys.stdout.flush()


class Probe:
    def __init__(self, build):
        build = os.path.abspath(build)
        self.ringwatch = os.path.join(build, "ringwatch", "ringwatch")
        self.boxsim = os.path.join(build, "tools", "boxsim", "boxsim")
        self.folder = tempfile.mkdtemp(prefix="receiveprobe-")
        self.env = dict(os.environ)
        for key in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
            self.env.pop(key, None)
        for key, sub in (("RINGSUITE_SYSDIR", "sys"), ("RINGSUITE_RUNDIR", "run"),
                         ("RINGSUITE_APPDIR", "app")):
            path = os.path.join(self.folder, sub)
            os.makedirs(path, mode=0o700, exist_ok=True)
            self.env[key] = path
        self.env["RINGSUITE_LANGID"] = "1033"
        self.port = free_port()
        self.next_number = 10000000

    def number(self):
        self.next_number += 1
        return str(self.next_number)

    def write_ini(self, device, open_auto):
        with open(os.path.join(self.env["RINGSUITE_SYSDIR"], "ZozoVovoro.ini"), "w") as f:
            f.write("[System]\nOpenComportAuto=%d\nUseSocket=1\nSendNoAuto=1\nSocketPort=%d\n"
                    "[Comport]\nPortName=%s\n" % (1 if open_auto else 0, self.port, device))

    def start(self, box, open_auto=True):
        self.write_ini(box.path, open_auto)
        service = Service(self.ringwatch, self.folder, self.env)
        client = Client(self.port)
        client.poll(0.2)  # the greeting
        return service, client

    def burst(self, calls):
        tally = Tally("burst")
        box = BoxSim(self.boxsim)
        service, client = self.start(box)
        for _ in range(max(1, calls // 12)):
            numbers = [self.number() for _ in range(12)]
            tally.sent += numbers
            box.raw(b"".join(record(n) for n in numbers))
            seen = client.wait_for(numbers, 0.5)
            tally.on_time.update(n for n in seen if n in numbers)
        client.poll(1.0)
        tally.announced = client.calls
        client.close()
        service.stop()
        box.quit()
        tally.report()

    def truncated(self, calls):
        tally = Tally("truncated")
        box = BoxSim(self.boxsim)
        service, client = self.start(box)
        lengths = [10, 40, 250]
        for trial in range(max(1, calls // 5)):
            declared = lengths[trial % len(lengths)]
            box.raw(b"\x55" * 6 + bytes([0x04, declared]) + b"0501")
            for _ in range(5):
                n = self.number()
                tally.sent.append(n)
                box.raw(record(n))
                seen = client.wait_for([n], 0.1)
                if n in seen:
                    tally.on_time.add(n)
            # A quiet line between episodes, as between two telephone calls.
            client.poll(0.4)
        client.poll(1.0)
        tally.announced = client.calls
        client.close()
        service.stop()
        box.quit()
        tally.report()

    def restart(self, rounds):
        tally = Tally("restart")
        box = BoxSim(self.boxsim)
        for _ in range(rounds):
            # Opened by command once the client listens, so that it hears what the line kept.
            service, client = self.start(box, open_auto=False)
            numbers = [self.number() for _ in range(10)]
            service.stop()
            client.poll(0.05)
            client.close()
            for n in numbers:
                box.command("call %s 05011234" % n)
            tally.sent += numbers
            service, client = self.start(box, open_auto=False)
            client.send("open")
            seen = client.wait_for(numbers, 2.0)
            tally.on_time.update(n for n in seen if n in numbers)
            tally.announced += client.calls
            client.close()
            service.stop()
        box.quit()
        tally.report()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--calls", type=int, default=1008)
    parser.add_argument("--restart-rounds", type=int, default=30)
    parser.add_argument("--only", choices=["burst", "truncated", "restart"])
    args = parser.parse_args()
    probe = Probe(args.build)
    if args.only in (None, "burst"):
        probe.burst(args.calls)
    if args.only in (None, "truncated"):
        probe.truncated(args.calls)
    if args.only in (None, "restart"):
        probe.restart(args.restart_rounds)


if __name__ == "__main__":
    main()
