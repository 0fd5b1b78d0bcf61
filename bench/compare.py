#!/usr/bin/env python3
"""Whole-process CPU per sentence: Telvista against gpsdecode on the same streams.

Streams: generated GGA/VTG pairs with changing values, and the simulator's
status cycle (vantabox-sim --dump). Telvista runs offscreen, every panel
shown, the data file written every second, and receives on loopback from
127.0.0.2. Its CPU time is read from /proc (nanoseconds, every thread)
around the stream, after a warm-up, less what it spends idle in the same
time.

Two kinds of rows:

Flood rows (UDP 10 or 1 sentences per datagram, TCP bulk). The program is
held (SIGSTOP) while a burst of 64 datagrams is queued, then let go
(SIGCONT); the next burst waits until its socket queue is empty. Every
wake-up finds a burst, as under a flood, and every run reads the same
bursts however fast the sender is. gpsdecode reads the stream from a file.

Steady rows (one sentence per datagram at 2,000 or 20,000 datagrams a
second). bench/steady_send sends on an absolute-time schedule and never
bursts to catch up, as a device does. Beside Telvista: gpsdecode reading
the stream from a file, gpsdecode fed through a pipe at the same pace (one
line per write), and bench/floor_receive (recvmmsg, lines, checksum, nothing
else) receiving the same datagrams. Wake-ups per datagram are the voluntary
context switches of the receiving thread (each is a wait that slept) per
datagram.

With --before DIR every Telvista run is repeated with the build in DIR (the
program before a change) right after it, so that both see the machine alike.
Drops are read from /proc/net/udp and reported.

Both sides' figures are medians over the runs. In the flood rows the ratio
is the median of each run's ratio to the gpsdecode run made just before it;
"fastest" divides the median by gpsdecode's fastest run, the harshest
reading.

Usage: compare.py --build DIR [--before DIR] [--sentences N] [--steady-seconds S]
                  [--repeat K] [--rows a,b] [--json FILE]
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


def run_udp(build: str, lines: list, per_datagram: int) -> dict:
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
                os.kill(program.pid, signal.SIGSTOP)
                for g in grams[i:i + BURST]:
                    sender.sendto(g, (PROGRAM_IP, port))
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


# --- steady rate ---------------------------------------------------------------

def voluntary_switches(pid: int, tid: int = 0) -> int:
    """Voluntary context switches of one thread (the main thread by default)."""
    with open("/proc/%d/task/%d/status" % (pid, tid or pid)) as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches:"):
                return int(line.split()[1])
    return 0


def bench_tool(build: str, name: str) -> str:
    return os.path.abspath(os.path.join(build, name))


def lines_file(lines: list) -> str:
    path = tempfile.mktemp(prefix="telvista-steady-")
    with open(path, "wb") as f:
        f.write(b"".join(lines))
    return path


def steady_sender(tools: str, path: str, rate: int, count: int, port: int = 0, stdout=None):
    target = ["--stdout"] if port == 0 else ["--to", "%s:%d" % (PROGRAM_IP, port), "--from", DEVICE_IP]
    return subprocess.Popen([bench_tool(tools, "steady_send"), "--rate", str(rate), "--count", str(count),
                             "--file", path] + target, stdout=stdout, stderr=subprocess.PIPE,
                            preexec_fn=lambda: pin(0, SENDER_CPU))


def sender_done(sender) -> str:
    _, err = sender.communicate()
    if sender.returncode != 0:
        raise RuntimeError("steady_send failed: %s" % err.decode(errors="replace"))
    return err.decode().strip()


def late_count(report: str) -> int:
    fields = report.split()
    return int(fields[fields.index("late") + 1]) if "late" in fields else 0


def wait_bound(port: int, proc) -> None:
    deadline = time.monotonic() + 20
    while udp_socket_state(port) is None:
        if time.monotonic() > deadline or proc.poll() is not None:
            raise RuntimeError("receiver did not bind UDP %s:%d" % (PROGRAM_IP, port))
        time.sleep(0.05)


def steady_program(build: str, tools: str, path: str, rate: int, count: int) -> dict:
    """Telvista receiving `count` datagrams at `rate` a second: µs of CPU per
    sentence and wake-ups of its main thread per datagram, both less what
    it spends idle in the same time."""
    port = free_port()
    program = Program(build, "udp", port, port + 1)
    try:
        wait_bound(port, program.proc)
        time.sleep(1.0)  # the window settles
        sender_done(steady_sender(tools, path, rate, rate, port))  # a second's warm-up
        wait_quiet(program.pid)
        idle_seconds = 1.0
        idle_cpu, idle_sw, t0 = cpu_ns(program.pid), voluntary_switches(program.pid), time.monotonic()
        time.sleep(idle_seconds)
        idle_cpu_rate = (cpu_ns(program.pid) - idle_cpu) / (time.monotonic() - t0)
        idle_sw_rate = (voluntary_switches(program.pid) - idle_sw) / (time.monotonic() - t0)
        drops_before = udp_socket_state(port)[1]
        start, switches, t0 = cpu_ns(program.pid), voluntary_switches(program.pid), time.monotonic()
        report = sender_done(steady_sender(tools, path, rate, count, port))
        wait_quiet(program.pid, 0.2)
        elapsed = time.monotonic() - t0
        spent = cpu_ns(program.pid) - start - idle_cpu_rate * elapsed
        woken = voluntary_switches(program.pid) - switches - idle_sw_rate * elapsed
        return {"us": spent / 1000 / count, "wakeups": woken / count,
                "drops": udp_socket_state(port)[1] - drops_before, "late": late_count(report)}
    finally:
        program.close()


def steady_floor(tools: str, path: str, rate: int, count: int) -> dict:
    port = free_port()
    floor = subprocess.Popen([bench_tool(tools, "floor_receive"), PROGRAM_IP, str(port)],
                             stdout=subprocess.PIPE, preexec_fn=lambda: pin(0, PROGRAM_CPU))
    try:
        wait_bound(port, floor)
        report = sender_done(steady_sender(tools, path, rate, count, port))
        wait_quiet(floor.pid, 0.2)
        drops = udp_socket_state(port)[1]
        floor.send_signal(signal.SIGTERM)
        _, _, usage = os.wait4(floor.pid, 0)
        floor.returncode = 0
        counts = floor.stdout.read().decode().split()
        own = dict(zip(counts[0::2], (int(v) for v in counts[1::2])))
        if own.get("good") != count:
            raise RuntimeError("floor receiver took %s of %d sentences" % (own.get("good"), count))
        return {"us": (usage.ru_utime + usage.ru_stime) * 1e6 / count, "wakeups": usage.ru_nvcsw / count,
                "own_wakeups": own.get("wakeups", 0) / count, "drops": drops, "late": late_count(report)}
    finally:
        if floor.poll() is None:
            floor.kill()
            floor.wait()


def steady_gpsdecode_pipe(tools: str, path: str, rate: int, count: int) -> dict:
    sender = steady_sender(tools, path, rate, count, stdout=subprocess.PIPE)
    decoder = subprocess.Popen(["gpsdecode"], stdin=sender.stdout, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, preexec_fn=lambda: pin(0, PROGRAM_CPU))
    sender.stdout.close()
    _, _, usage = os.wait4(decoder.pid, 0)
    decoder.returncode = 0
    report = sender_done(sender)
    return {"us": (usage.ru_utime + usage.ru_stime) * 1e6 / count, "wakeups": usage.ru_nvcsw / count,
            "late": late_count(report)}


def steady_row(args, lines: list, rate: int) -> dict:
    count = rate * args.steady_seconds
    stream = (lines * (count // len(lines) + 1))[:count]
    path = lines_file(stream)
    try:
        runs = {"file": [], "pipe": [], "floor": [], "telvista": [], "before": []}
        for _ in range(args.repeat):
            runs["file"].append({"us": gpsdecode_us(b"".join(stream), count, 1)})
            runs["pipe"].append(steady_gpsdecode_pipe(args.build, path, rate, count))
            runs["floor"].append(steady_floor(args.build, path, rate, count))
            runs["telvista"].append(steady_program(args.build, args.build, path, rate, count))
            if args.before:
                runs["before"].append(steady_program(args.before, args.build, path, rate, count))
    finally:
        os.unlink(path)
    row = {}
    for who, figures in runs.items():
        if figures:
            row[who] = {k: statistics.median(f[k] for f in figures) for k in figures[0]}
            row[who]["runs_us"] = [f["us"] for f in figures]
    return row


ROWS = [
    ("gga-udp10", "flood: GGA/VTG, UDP, 10 per datagram", "gga", ("udp", 10)),
    ("gga-udp1", "flood: GGA/VTG, UDP, 1 per datagram", "gga", ("udp", 1)),
    ("status-udp10", "flood: status, UDP, 10 per datagram", "status", ("udp", 10)),
    ("status-udp1", "flood: status, UDP, 1 per datagram", "status", ("udp", 1)),
    ("status-tcp", "flood: status, TCP bulk", "status", ("tcp", 0)),
    ("gga-2k", "steady: GGA/VTG, 2,000 datagrams/s", "gga", ("steady", 2000)),
    ("gga-20k", "steady: GGA/VTG, 20,000 datagrams/s", "gga", ("steady", 20000)),
    ("status-2k", "steady: status, 2,000 datagrams/s", "status", ("steady", 2000)),
    ("status-20k", "steady: status, 20,000 datagrams/s", "status", ("steady", 20000)),
]


def flood_row(args, key, title, lines, joined, path, per) -> dict:
    runs, stalls, references, before = [], 0, [], []
    while len(runs) < args.repeat and stalls < ATTEMPTS:
        # gpsdecode beside every run, so that both see the machine alike.
        reference = gpsdecode_us(joined, len(lines), 1)
        try:
            if path == "udp":
                run = run_udp(args.build, lines, per)
                prior = run_udp(args.before, lines, per) if args.before else None
            else:
                run = run_tcp(args.build, lines)
                prior = run_tcp(args.before, lines) if args.before else None
            runs.append(run)
            references.append(reference)
            if prior:
                before.append(prior)
        except Stalled:
            stalls += 1
    if not runs:
        return {"key": key, "title": title, "stalls": stalls}
    us = statistics.median(r["us"] for r in runs)
    ref = statistics.median(references)
    # Each run against the gpsdecode run beside it, as the machine was
    # then; the median of those. The ratio to gpsdecode's fastest run
    # is the harshest reading and is kept beside it.
    row = {"key": key, "title": title, "telvista_us": us, "gpsdecode_us": ref,
           "ratio": statistics.median(r["us"] / g for r, g in zip(runs, references)),
           "ratio_to_fastest": us / min(references), "drops": sum(r["drops"] for r in runs),
           "rss_mb": max(r["rss_kb"] for r in runs) / 1024, "runs_us": [r["us"] for r in runs],
           "gpsdecode_runs_us": references, "stalls": stalls}
    if before:
        row["before_us"] = statistics.median(r["us"] for r in before)
        row["before_runs_us"] = [r["us"] for r in before]
    return row


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--before", default="", help="a build of the program before a change, run beside it")
    parser.add_argument("--sentences", type=int, default=200_000, help="per flood run")
    parser.add_argument("--steady-seconds", type=int, default=10, help="length of a steady run")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--rows", default="")
    parser.add_argument("--json", default="")
    args = parser.parse_args()
    pin(0, SENDER_CPU)

    streams = {"gga": gga_vtg_stream(args.sentences), "status": status_stream(args.build, args.sentences)}
    joined = {name: b"".join(lines) for name, lines in streams.items()}
    wanted = [r for r in ROWS if not args.rows or r[0] in args.rows.split(",")]
    floods = [r for r in wanted if r[3][0] != "steady"]
    steadies = [r for r in wanted if r[3][0] == "steady"]
    results = []

    if floods:
        print("Floods (µs CPU per sentence; gpsdecode reads a file)")
        print("%-40s %10s %10s %10s %7s %8s %7s %7s" % ("stream, path", "Telvista", "before", "gpsdecode",
                                                       "ratio", "fastest", "drops", "RSS MB"))
    for key, title, stream, (path, per) in floods:
        row = flood_row(args, key, title, streams[stream], joined[stream], path, per)
        results.append(row)
        if "telvista_us" not in row:
            print("%-40s stopped receiving in %d of %d runs" % (title, row["stalls"], row["stalls"]), flush=True)
            continue
        print("%-40s %10.2f %10s %10.2f %7.2f %8.2f %7d %7.1f%s" % (
            title, row["telvista_us"], "%.2f" % row["before_us"] if "before_us" in row else "-",
            row["gpsdecode_us"], row["ratio"], row["ratio_to_fastest"], row["drops"], row["rss_mb"],
            "  (stopped receiving in %d runs)" % row["stalls"] if row["stalls"] else ""), flush=True)

    if steadies:
        print("Steady rate, one sentence per datagram (µs CPU per sentence / wake-ups per datagram)")
        print("%-40s %13s %13s %13s %13s %9s %8s %8s %6s" % (
            "stream, rate", "Telvista", "before", "floor", "gpsd pipe", "gpsd file", "×pipe", "×floor",
            "drops"))
    for key, title, stream, (_, rate) in steadies:
        row = steady_row(args, streams[stream], rate)
        row.update(key=key, title=title)
        results.append(row)

        def cell(who):
            f = row.get(who)
            return "%7.2f/%5.2f" % (f["us"], f["wakeups"]) if f else "-"
        t = row["telvista"]
        late = max(row[w]["late"] for w in ("telvista", "pipe", "floor"))
        print("%-40s %13s %13s %13s %13s %9.2f %8.2f %8.2f %6d%s" % (
            title, cell("telvista"), cell("before"), cell("floor"), cell("pipe"), row["file"]["us"],
            t["us"] / row["pipe"]["us"], t["us"] / row["floor"]["us"], t["drops"],
            "  (sender behind schedule %d times)" % late if late else ""), flush=True)

    if args.json:
        with open(args.json, "w") as f:
            json.dump({"sentences": args.sentences, "steady_seconds": args.steady_seconds, "repeat": args.repeat,
                       "rows": results}, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
