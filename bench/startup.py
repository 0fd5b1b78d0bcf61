#!/usr/bin/env python3
"""Start-up of Telvista against the Qt floor (bench/startup_floor: a main
window with a label and a UDP socket bound the same way), both offscreen,
on loopback, pinned to one core and run in turns.

For each run: the processor time of the whole process (every thread, the
dynamic loader included) until its event loop runs, as the program itself
reads it at that moment (TELVISTA_EXIT_WHEN_RUNNING); and the processor time
of the whole run, until the process has ended (teardown included).

With --before DIR the build in DIR (the program before a change) runs in
the same turns.

Usage: startup.py --build DIR [--before DIR] [--runs N]
"""

import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402


def one_run(command, cwd, env):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    proc = subprocess.run(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    whole = (after.ru_utime + after.ru_stime - before.ru_utime - before.ru_stime) * 1000
    to_loop = None
    for line in proc.stderr.splitlines():
        if line.startswith("running after "):
            to_loop = int(line.split()[2]) / 1000
    if proc.returncode != 0 or to_loop is None:
        raise RuntimeError("%s: exit %d, %s" % (command[0], proc.returncode, proc.stderr[-300:]))
    return to_loop, whole


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--before", default="", help="a build of the program before a change, run in the same turns")
    parser.add_argument("--runs", type=int, default=21)
    args = parser.parse_args()
    build = os.path.abspath(args.build)

    port = compare.free_port()
    # The program's default panels and no data file, as on a new workstation.
    work, env = compare.working_folder(build, "udp", port, port + 1, df_interval=0, all_panels=False)
    env["TELVISTA_EXIT_WHEN_RUNNING"] = "1"
    commands = {
        "telvista": [os.path.join(build, "telvista"), "-devip", compare.DEVICE_IP, "-uip", compare.PROGRAM_IP],
        "floor": [os.path.join(build, "startup_floor"), str(port)],
    }
    if args.before:
        commands["before"] = [os.path.join(os.path.abspath(args.before), "telvista")] + commands["telvista"][1:]
    # The runs inherit the core from this script (no code runs in the child
    # before the program starts, which would count as its time).
    os.sched_setaffinity(0, {compare.PROGRAM_CPU})
    results = {name: [] for name in commands}
    for _ in range(args.runs):
        for name, command in commands.items():
            results[name].append(one_run(command, work, env))
    shutil.rmtree(work, ignore_errors=True)

    med = {name: (statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs))
           for name, runs in results.items()}
    print("median of %d runs, ms of processor time   to the event loop   whole run" % args.runs)
    for name in commands:
        print("%-40s %12.1f %12.1f" % (name, med[name][0], med[name][1]))
    print("%-40s %12.2f %12.2f" % ("ratio", med["telvista"][0] / med["floor"][0],
                                   med["telvista"][1] / med["floor"][1]))
    if args.before:
        print("%-40s %12.2f %12.2f" % ("ratio to before", med["telvista"][0] / med["before"][0],
                                       med["telvista"][1] / med["before"][1]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
