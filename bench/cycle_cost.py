#!/usr/bin/env python3
"""Telvista's CPU share in normal operation: the simulated device sends its
status cycle once a second, one sentence per datagram, over UDP on
loopback; and with no device at all. Whole-process CPU time over a stretch
of seconds, in percent of one core.

Setups (--setups, comma separated):
  defaults   the program's default panels and no data file, as on a new
             workstation
  defaults1  the default panels, the data file written every second
  panels30   every panel shown and open, the data file written every 30 s
             (the program's default interval)
  panels1    every panel shown and open, the data file written every second

Usage: cycle_cost.py --build DIR [--seconds N] [--setups a,b]
"""

import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402

SETTLE_SECONDS = 5

SETUPS = {
    "defaults": dict(all_panels=False, df_interval=0),
    "defaults1": dict(all_panels=False, df_interval=1),
    "panels30": dict(df_interval=30),
    "panels1": dict(df_interval=1),
}


def share(program: compare.Program, seconds: float) -> float:
    time.sleep(SETTLE_SECONDS)
    start, t0 = compare.cpu_ns(program.pid), time.monotonic()
    time.sleep(seconds)
    return (compare.cpu_ns(program.pid) - start) / (time.monotonic() - t0) / 1e9 * 100


def measure(build: str, seconds: float, setup: dict, with_device: bool) -> float:
    """The program's share of a core in one setup, with the simulated device
    sending its cycle or with no device at all."""
    port = compare.free_port()
    program = compare.Program(build, "udp", port, port + 1, **setup)
    simulator = None
    if with_device:
        simulator = subprocess.Popen([os.path.join(build, "vantabox-sim"), "--channel", "udp", "--device-ip",
                                      compare.DEVICE_IP, "--program-ip", compare.PROGRAM_IP, "--udp-port",
                                      str(port), "--seed", "11"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        return share(program, seconds)
    finally:
        if simulator:
            simulator.terminate()
            simulator.wait()
        program.close()


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--setups", default="defaults,defaults1,panels30,panels1")
    args = parser.parse_args()

    print("%-10s %18s %12s   (%% of a core, status cycle once a second, one sentence per datagram)"
          % ("setup", "with the device", "no device"))
    for name in args.setups.split(","):
        setup = SETUPS[name]
        busy = measure(args.build, args.seconds, setup, with_device=True)
        quiet = measure(args.build, args.seconds, setup, with_device=False)
        print("%-10s %17.3f %% %10.3f %%" % (name, busy, quiet), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
