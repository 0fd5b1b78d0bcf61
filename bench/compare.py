#!/usr/bin/env python3
"""Whole-process CPU per sentence: Telvista against gpsdecode on the same streams.

Streams: generated GGA/VTG pairs with changing values, and the simulator's
status cycle (vantabox-sim --dump). gpsdecode reads each stream from a file
on standard input. Telvista (offscreen, every panel shown, the data file
written every second) receives it on loopback from 127.0.0.2 over UDP, 10 or
1 sentences per datagram, or over one TCP connection in bulk. Its CPU time is
read from /proc (nanoseconds, every thread) around the stream, after a
warm-up, less what it spends idle in the same time.

UDP datagrams go out in bursts of 64 that the program finds waiting, as
under a flood: it is held (SIGSTOP) while a burst is queued, then let go
(SIGCONT), and the next burst waits until its socket queue is empty. So
nothing is dropped, and every run reads the same bursts however fast the
sender is. With --udp-paced the program is not held: each burst goes out
while it runs, and how many datagrams it finds per wake-up depends on the
timing of both sides. Drops are read from /proc/net/udp and reported.

Both sides' figures are medians over the runs. The ratio is the median of
each run's ratio to the gpsdecode run made just before it, so that a
machine that slows down for a while slows both sides of a pair; "fastest"
divides the median by gpsdecode's fastest run, the harshest reading.

Usage: compare.py --build DIR [--sentences N] [--repeat K] [--rows a,b] [--json FILE] [--udp-paced]
"""

import argparse
import json
import os
import random
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

PROGRAM_IP = "127.0.0.1"
DEVICE_IP = "127.0.0.2"
BURST = 64            # datagrams per burst
WARMUP = 3000         # sentences before the measurement
STALL_SECONDS = 5     # a program that takes nothing for this long has stopped receiving
ATTEMPTS = 3          # runs of a row tried before it counts as stalled


# With two cores or more, the program (and gpsdecode) run on one and this
# script on another, so that neither waits for the other's core.
CPUS = sorted(os.sched_getaffinity(0))
PROGRAM_CPU = CPUS[-1]
SENDER_CPU = CPUS[0]


def pin(pid: int, cpu: int) -> None:
    if len(CPUS) > 1:
        os.sched_setaffinity(pid, {cpu})


class Stalled(Exception):
    """The program stopped reading its socket."""


def checksum_line(body: str) -> bytes:
    s = 0
    for c in body.encode("latin-1"):
        s ^= c
    return b"$" + body.encode("latin-1") + b"*%02X\r\n" % s


def gga_vtg_stream(sentences: int) -> list:
    """GGA/VTG pairs along a drive, every value changing from pair to pair."""
    rnd = random.Random(7)
    lines = []
    lat, lon = 4807.038211, 1131.000392
    course, speed = 84.4, 52.0
    for i in range((sentences + 1) // 2):
        t = 36000 + i
        hhmmss = "%02d%02d%02d.%02d" % (t // 3600 % 24, t // 60 % 60, t % 60, i % 100)
        lat += 0.000180 + rnd.uniform(-2e-5, 2e-5)
        lon += 0.000240 + rnd.uniform(-2e-5, 2e-5)
        course = (course + rnd.uniform(-3, 3)) % 360
        speed = max(0.0, min(130.0, speed + rnd.uniform(-2, 2)))
        lines.append(checksum_line(
            "GPGGA,%s,%011.6f,N,%012.6f,E,1,%02d,%.2f,%.1f,M,46.9,M,,"
            % (hhmmss, lat, lon, 5 + i % 8, 0.7 + (i % 40) / 50, 520 + rnd.uniform(0, 40))))
        lines.append(checksum_line(
            "GPVTG,%05.1f,T,%05.1f,M,%05.1f,N,%05.1f,K,A"
            % (course, (course - 3) % 360, speed / 1.852, speed)))
    return lines[:sentences]


def status_stream(build: str, sentences: int) -> list:
    """The simulator's status cycle, as many whole cycles as reach the count."""
    cycles = sentences // 20 + 1
    out = subprocess.run([os.path.join(build, "vantabox-sim"), "--dump", str(cycles), "--seed", "11"],
                         check=True, capture_output=True).stdout
    lines = [l + b"\r\n" for l in out.split(b"\r\n") if l]
    return lines[:sentences]


# --- measuring ---------------------------------------------------------------

def cpu_ns(pid: int) -> int:
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total


def rss_kb(pid: int) -> int:
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def udp_socket_state(port: int):
    """(rx_queue bytes, drops) of the program's UDP socket, None before it is bound."""
    local = "0100007F:%04X" % port
    with open("/proc/net/udp") as f:
        next(f)
        for line in f:
            fields = line.split()
            if fields[1] == local:
                return int(fields[4].split(":")[1], 16), int(fields[-1])
    return None


def wait_quiet(pid: int, settle: float = 0.4) -> None:
    """Until the program has taken everything: its CPU time stops growing."""
    last = cpu_ns(pid)
    while True:
        time.sleep(settle)
        now = cpu_ns(pid)
        if now - last < 2_000_000:   # below 0.5 % of a core
            return
        last = now


def gpsdecode_us(data: bytes, sentences: int, repeat: int) -> float:
    path = tempfile.mktemp(prefix="telvista-compare-")
    with open(path, "wb") as f:
        f.write(data)
    figures = []
    try:
        for _ in range(repeat):
            with open(path, "rb") as stdin:
                proc = subprocess.Popen(["gpsdecode"], stdin=stdin, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL,
                                        preexec_fn=lambda: pin(0, PROGRAM_CPU))
                _, status, usage = os.wait4(proc.pid, 0)
                proc.returncode = status
            figures.append((usage.ru_utime + usage.ru_stime) * 1e6 / sentences)
    finally:
        os.unlink(path)
    return min(figures)


def working_folder(build: str, channel: str, udp_port: int, tcp_port: int, df_interval: int = 1,
                   all_panels: bool = True):
    """A working folder for Telvista on loopback only, and the environment
    that keeps its settings there: every panel shown and open, or the
    program's default panels; the data file written every df_interval
    seconds, or not at all (0). Returns (folder, environment)."""
    folder = tempfile.mkdtemp(prefix="telvista-compare-")
    for item in ("Icons", "data"):
        src = os.path.join(build, item)
        if os.path.isdir(src):
            shutil.copytree(src, os.path.join(folder, item))
    with open(os.path.join(folder, "config.txt"), "w") as f:
        f.write("Telvista, stream comparison on loopback.\n[Configuration for Telvista]\n"
                "device_ip = %s\nudp_ip = %s\ndata_input = %s\nudp_port = %d\ntcp_port = %d\n"
                "serial_port = /dev/null\nbaud_rate = 115200\n[End]\n"
                % (DEVICE_IP, PROGRAM_IP, channel, udp_port, tcp_port))
    conf = os.path.join(folder, "xdg-config", "Corvanet")
    os.makedirs(conf)
    panels = ["history", "details", "datarate", "roaming", "gps", "dr", "gpio", "mip", "ipsec"]
    with open(os.path.join(conf, "Telvista.conf"), "w") as f:
        f.write("[General]\n")
        for p in panels if all_panels else []:
            f.write("show_%s=true\nexpand_%s=true\n" % (p, p))
        if df_interval:
            f.write("df_status=true\ndf_interval=%d\ndf_path=%s\n"
                    % (df_interval, os.path.join(folder, "telvista.data")))
    runtime = os.path.join(folder, "xdg-runtime")
    os.makedirs(runtime, mode=0o700)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=os.path.join(folder, "xdg-config"),
               XDG_RUNTIME_DIR=runtime, HOME=folder)
    return folder, env


class Program:
    """Telvista in a working folder of its own, on loopback only."""

    def __init__(self, build: str, channel: str, udp_port: int, tcp_port: int, df_interval: int = 1,
                 all_panels: bool = True):
        self.dir, env = working_folder(build, channel, udp_port, tcp_port, df_interval, all_panels)
        self.proc = subprocess.Popen([os.path.abspath(os.path.join(build, "telvista")),
                                      "-devip", DEVICE_IP, "-uip", PROGRAM_IP],
                                     cwd=self.dir, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.pid = self.proc.pid
        pin(self.pid, PROGRAM_CPU)
        # TELVISTA_COMPARE_PERF=FILE records a profile of the program into
        # FILE (the profiler runs on the script's core).
        self.perf = None
        if os.environ.get("TELVISTA_COMPARE_PERF"):
            self.perf = subprocess.Popen(["perf", "record", "-e", "cpu-clock", "-F", "4000", "--call-graph",
                                          "dwarf,16384", "-o", os.environ["TELVISTA_COMPARE_PERF"].replace("{pid}", str(self.pid)), "-p",
                                          str(self.pid)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def close(self):
        if self.perf:
            self.perf.send_signal(signal.SIGINT)
            self.perf.wait()
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.dir, ignore_errors=True)


def free_port() -> int:
    while True:
        port = random.randint(20000, 45000)
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as u, \
                socket.socket(socket.AF_INET, socket.SOCK_STREAM) as t:
            try:
                u.bind((PROGRAM_IP, port))
                t.bind((DEVICE_IP, port + 1))
                return port
            except OSError:
                continue


def idle_rate(pid: int, seconds: float = 1.0) -> float:
    """CPU nanoseconds per second the program spends with nothing arriving."""
    start, t0 = cpu_ns(pid), time.monotonic()
    time.sleep(seconds)
    return (cpu_ns(pid) - start) / (time.monotonic() - t0)


def measure(program: Program, send, sentences: int) -> float:
    idle = idle_rate(program.pid)
    start, t0 = cpu_ns(program.pid), time.monotonic()
    send()
    wait_quiet(program.pid)
    spent = cpu_ns(program.pid) - start - idle * (time.monotonic() - t0)
    return spent / 1000 / sentences


def run_udp(build: str, lines: list, per_datagram: int, paced: bool) -> dict:
    port = free_port()
    program = Program(build, "udp", port, port + 1)
    try:
        deadline = time.monotonic() + 20
        while udp_socket_state(port) is None:
            if time.monotonic() > deadline or program.proc.poll() is not None:
                raise RuntimeError("Telvista did not bind UDP %s:%d" % (PROGRAM_IP, port))
            time.sleep(0.05)
        time.sleep(1.0)  # the window settles
        sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        sender.bind((DEVICE_IP, 0))

        def datagrams(part):
            return [b"".join(part[i:i + per_datagram]) for i in range(0, len(part), per_datagram)]

        def send_all(grams):
            for i in range(0, len(grams), BURST):
                waiting_since = time.monotonic()
                while udp_socket_state(port)[0] > 0:
                    if time.monotonic() - waiting_since > STALL_SECONDS:
                        if os.environ.get("TELVISTA_COMPARE_DEBUG"):
                            print("stalled:", udp_socket_state(port), open("/proc/%d/stat" % program.pid).read().split()[2],
                                  file=sys.stderr)
                        raise Stalled()
                if not paced:
                    os.kill(program.pid, signal.SIGSTOP)
                for g in grams[i:i + BURST]:
                    sender.sendto(g, (PROGRAM_IP, port))
                if not paced:
                    os.kill(program.pid, signal.SIGCONT)

        warm = datagrams(lines[:WARMUP])
        send_all(warm)
        wait_quiet(program.pid)
        body = datagrams(lines)
        drops_before = udp_socket_state(port)[1]
        us = measure(program, lambda: send_all(body), len(lines))
        drops = udp_socket_state(port)[1] - drops_before
        return {"us": us, "drops": drops, "rss_kb": rss_kb(program.pid)}
    finally:
        program.close()


def run_tcp(build: str, lines: list) -> dict:
    port = free_port()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((DEVICE_IP, port + 1))
    listener.listen(1)
    listener.settimeout(20)
    program = Program(build, "tcp", port, port + 1)
    try:
        conn, _ = listener.accept()
        time.sleep(1.0)
        conn.sendall(b"".join(lines[:WARMUP]))
        wait_quiet(program.pid)
        body = b"".join(lines)
        us = measure(program, lambda: conn.sendall(body), len(lines))
        result = {"us": us, "drops": 0, "rss_kb": rss_kb(program.pid)}
        conn.close()
        return result
    finally:
        listener.close()
        program.close()


ROWS = [
    ("gga-udp10", "GGA/VTG, UDP, 10 sentences per datagram", "gga", ("udp", 10)),
    ("gga-udp1", "GGA/VTG, UDP, 1 per datagram", "gga", ("udp", 1)),
    ("status-udp10", "status cycle, UDP, 10 per datagram", "status", ("udp", 10)),
    ("status-udp1", "status cycle, UDP, 1 per datagram", "status", ("udp", 1)),
    ("status-tcp", "status cycle, TCP bulk", "status", ("tcp", 0)),
]


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--sentences", type=int, default=200_000)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--rows", default="")
    parser.add_argument("--json", default="")
    parser.add_argument("--udp-paced", action="store_true")
    args = parser.parse_args()
    pin(0, SENDER_CPU)

    streams = {"gga": gga_vtg_stream(args.sentences), "status": status_stream(args.build, args.sentences)}
    joined = {name: b"".join(lines) for name, lines in streams.items()}
    wanted = [r for r in ROWS if not args.rows or r[0] in args.rows.split(",")]

    results = []
    print("%-42s %12s %12s %7s %8s %7s %9s" % ("stream, path", "Telvista µs", "gpsdecode µs", "ratio",
                                                "fastest", "drops", "RSS MB"))
    for key, title, stream, (path, per) in wanted:
        runs, stalls, references = [], 0, []
        while len(runs) < args.repeat and stalls < ATTEMPTS:
            # gpsdecode beside every run, so that both see the machine alike.
            reference = gpsdecode_us(joined[stream], len(streams[stream]), 1)
            try:
                runs.append(run_udp(args.build, streams[stream], per, args.udp_paced) if path == "udp"
                            else run_tcp(args.build, streams[stream]))
                references.append(reference)
            except Stalled:
                stalls += 1
        if not runs:
            print("%-42s stopped receiving in %d of %d runs" % (title, stalls, stalls), flush=True)
            results.append({"key": key, "title": title, "stalls": stalls})
            continue
        us = statistics.median(r["us"] for r in runs)
        ref = statistics.median(references)
        # Each run against the gpsdecode run beside it, as the machine was
        # then; the median of those. The ratio to gpsdecode's fastest run
        # is the harshest reading and is kept beside it.
        ratio = statistics.median(r["us"] / g for r, g in zip(runs, references))
        harsh = us / min(references)
        row = {"key": key, "title": title, "telvista_us": us, "gpsdecode_us": ref, "ratio": ratio,
               "ratio_to_fastest": harsh, "drops": sum(r["drops"] for r in runs),
               "rss_mb": max(r["rss_kb"] for r in runs) / 1024, "runs_us": [r["us"] for r in runs],
               "gpsdecode_runs_us": references, "stalls": stalls}
        results.append(row)
        print("%-42s %12.2f %12.2f %7.2f %8.2f %7d %9.1f%s" % (
            title, us, ref, ratio, harsh, row["drops"], row["rss_mb"],
            "  (stopped receiving in %d runs)" % stalls if stalls else ""), flush=True)
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"sentences": args.sentences, "repeat": args.repeat, "udp_paced": args.udp_paced,
                       "rows": results}, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
