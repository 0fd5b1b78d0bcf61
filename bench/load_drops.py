#!/usr/bin/env python3
"""Loss under load: the simulator at its fastest rate against Telvista over
UDP on loopback (program 127.0.0.1, device 127.0.0.2), every panel shown,
the data file written every second, with a build running beside it on
every core. Reports the datagrams the kernel dropped at the program's
socket (/proc/net/udp), the datagrams sent, and the program's share of a
core, every --every seconds and for the whole run.

The simulator's fastest steady rate is one status cycle (21 sentences, one
per datagram) every millisecond (--rate 1); --flood sends cycles back to
back as fast as the simulator can instead.

The build beside it compiles link/device_link.cpp with -O2 again and again
(ccache off), one compiler per core, in a folder of its own; --no-load
leaves it out.

Usage: load_drops.py --build DIR [--seconds N] [--every N] [--flood] [--no-load]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def start_load(folder: str) -> list:
    flags = subprocess.run(["pkg-config", "--cflags", "Qt6Core", "Qt6Network", "Qt6SerialPort"], check=True,
                           capture_output=True, text=True).stdout.split()
    compile_once = ["g++", "-std=c++17", "-O2", "-fPIC", "-I", SOURCE] + flags + [
        "-c", os.path.join(SOURCE, "link", "device_link.cpp"), "-o", os.path.join(folder, "x.o")]
    loop = "while :; do %s >/dev/null 2>&1; done" % " ".join("'%s'" % a for a in compile_once)
    env = dict(os.environ, CCACHE_DISABLE="1")
    return [subprocess.Popen(["bash", "-c", loop], cwd=folder, env=env, start_new_session=True)
            for _ in range(os.cpu_count() or 1)]


def stop_load(jobs: list) -> None:
    for job in jobs:
        try:
            os.killpg(job.pid, 15)
        except ProcessLookupError:
            pass
        job.wait()


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--seconds", type=int, default=600)
    parser.add_argument("--every", type=int, default=10)
    parser.add_argument("--flood", action="store_true")
    parser.add_argument("--no-load", action="store_true")
    args = parser.parse_args()

    port = compare.free_port()
    program = compare.Program(args.build, "udp", port, port + 1)
    folder = tempfile.mkdtemp(prefix="telvista-load-")
    jobs, simulator = [], None
    try:
        compare.wait_bound(port, program.proc)
        time.sleep(1.0)
        if not args.no_load:
            jobs = start_load(folder)
        pace = ["--flood", str(10 ** 12)] if args.flood else ["--rate", "1"]
        simulator = subprocess.Popen([os.path.join(args.build, "vantabox-sim"), "--channel", "udp", "--device-ip",
                                      compare.DEVICE_IP, "--program-ip", compare.PROGRAM_IP, "--udp-port", str(port),
                                      "--seed", "11"] + pace, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(2.0)  # the simulator is under way
        drops0 = compare.udp_socket_state(port)[1]
        cpu0, sim0, t0 = compare.cpu_ns(program.pid), compare.cpu_ns(simulator.pid), time.monotonic()
        sent0 = sent_datagrams()
        print("%8s %12s %10s %10s %12s" % ("seconds", "sent/s", "drops", "Telvista %", "simulator %"), flush=True)
        last = (t0, cpu0, sim0, drops0, sent0)
        while time.monotonic() - t0 < args.seconds:
            time.sleep(args.every)
            now, cpu, sim = time.monotonic(), compare.cpu_ns(program.pid), compare.cpu_ns(simulator.pid)
            drops, sent = compare.udp_socket_state(port)[1], sent_datagrams()
            span = now - last[0]
            print("%8.0f %12.0f %10d %10.1f %12.1f" % (
                now - t0, (sent - last[4]) / span, drops - last[3], (cpu - last[1]) / span / 1e7,
                (sim - last[2]) / span / 1e7), flush=True)
            last = (now, cpu, sim, drops, sent)
        span = last[0] - t0
        print("whole run: %.0f s, %d datagrams sent (%.0f/s), %d dropped by the kernel, Telvista %.1f %% of a core, "
              "simulator %.1f %%, build beside it: %s"
              % (span, last[4] - sent0, (last[4] - sent0) / span, last[3] - drops0, (last[1] - cpu0) / span / 1e7,
                 (last[2] - sim0) / span / 1e7, "no" if args.no_load else "%d compilers" % len(jobs)))
    finally:
        if simulator:
            simulator.terminate()
            simulator.wait()
        stop_load(jobs)
        program.close()
        shutil.rmtree(folder, ignore_errors=True)
    return 0


def sent_datagrams() -> int:
    """UDP datagrams sent on this machine (OutDatagrams of /proc/net/snmp):
    the simulator's, and whatever else runs meanwhile."""
    with open("/proc/net/snmp") as f:
        rows = [line.split() for line in f if line.startswith("Udp:")]
    return int(rows[1][rows[0].index("OutDatagrams")])


if __name__ == "__main__":
    sys.exit(main())
