#!/usr/bin/env python3
"""Telvista's memory while a device floods it over TCP as fast as it can.

A device on 127.0.0.2 sends the simulator's status cycle over one TCP
connection without pause until N sentences are out; the program's resident
memory is sampled every half second. Prints the curve (sentences sent,
resident MB) and its peak.

Usage: flood_memory.py --build DIR [--sentences N] [--json FILE]
"""

import argparse
import json
import os
import socket
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402  (the same program set-up and stream as the comparison)

CHUNK_SENTENCES = 20_000


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--sentences", type=int, default=10_000_000)
    parser.add_argument("--json", default="")
    args = parser.parse_args()
    compare.pin(0, compare.SENDER_CPU)

    lines = compare.status_stream(args.build, CHUNK_SENTENCES)
    chunk = b"".join(lines)
    port = compare.free_port()
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind((compare.DEVICE_IP, port + 1))
    listener.listen(1)
    listener.settimeout(20)
    program = compare.Program(args.build, "tcp", port, port + 1)
    sent = [0]
    done = threading.Event()
    try:
        conn, _ = listener.accept()

        def flood():
            try:
                while sent[0] < args.sentences:
                    conn.sendall(chunk)
                    sent[0] += len(lines)
            except OSError:
                pass
            done.set()

        curve = []
        start_rss = compare.rss_kb(program.pid) / 1024
        started = time.monotonic()
        threading.Thread(target=flood, daemon=True).start()
        while not done.is_set():
            time.sleep(0.5)
            if program.proc.poll() is not None:
                print("Telvista ended during the flood", file=sys.stderr)
                return 1
            curve.append((sent[0], compare.rss_kb(program.pid) / 1024))
        compare.wait_quiet(program.pid)
        elapsed = time.monotonic() - started
        curve.append((sent[0], compare.rss_kb(program.pid) / 1024))
        conn.close()
    finally:
        listener.close()
        program.close()

    peak = max(rss for _, rss in curve)
    print("resident memory at start %.1f MB, peak %.1f MB, after %.0f sentences in %.1f s" %
          (start_rss, peak, sent[0], elapsed))
    print("%14s %10s" % ("sentences", "RSS MB"))
    step = max(1, args.sentences // 10)
    next_mark = 0
    for count, rss in curve:
        if count >= next_mark:
            print("%14d %10.1f" % (count, rss))
            next_mark = count + step
    if args.json:
        with open(args.json, "w") as f:
            json.dump({"start_mb": start_rss, "peak_mb": peak, "sentences": sent[0], "seconds": elapsed,
                       "curve": curve}, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
