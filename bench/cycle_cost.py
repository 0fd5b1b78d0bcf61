#!/usr/bin/env python3
"""Telvista's CPU share in normal operation (the data file written every
--df-interval seconds): the simulated device sends its
status cycle once a second, one sentence per datagram, over UDP on
loopback; and with no device at all. Whole-process CPU time over a stretch
of seconds, in percent of one core.

Usage: cycle_cost.py --build DIR [--seconds N] [--df-interval S]
"""

import argparse
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402

SETTLE_SECONDS = 5


def share(program: compare.Program, seconds: float) -> float:
    time.sleep(SETTLE_SECONDS)
    start, t0 = compare.cpu_ns(program.pid), time.monotonic()
    time.sleep(seconds)
    return (compare.cpu_ns(program.pid) - start) / (time.monotonic() - t0) / 1e9 * 100


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--df-interval", type=int, default=1,
                        help="seconds between two writes of the data file (the program's default is 30)")
    args = parser.parse_args()

    port = compare.free_port()
    program = compare.Program(args.build, "udp", port, port + 1, args.df_interval)
    simulator = subprocess.Popen([os.path.join(args.build, "vantabox-sim"), "--channel", "udp", "--device-ip",
                                  compare.DEVICE_IP, "--program-ip", compare.PROGRAM_IP, "--udp-port", str(port),
                                  "--seed", "11"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        with_device = share(program, args.seconds)
    finally:
        simulator.terminate()
        simulator.wait()
        program.close()

    port = compare.free_port()
    program = compare.Program(args.build, "udp", port, port + 1, args.df_interval)
    try:
        idle = share(program, args.seconds)
    finally:
        program.close()
    print("status cycle once a second, one sentence per datagram: %.3f %% of a core" % with_device)
    print("no device:                                              %.3f %% of a core" % idle)
    return 0


if __name__ == "__main__":
    sys.exit(main())
