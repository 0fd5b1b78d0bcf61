#!/usr/bin/env bash
# Benchmarks the receive path in sentences per second on a recorded status
# stream: framing and checksum alone (target 500,000/s) and framing plus
# dispatch into a hidden offscreen main window (target 50,000/s). Builds
# Release into build-bench/; the normal build is not touched. Further
# arguments go to the benchmark (e.g. --benchmark_filter=window).
# Usage: scripts/bench.sh [benchmark options]     Exit status 1 below a target.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh libbenchmark-dev

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTELVISTA_BENCH=ON >/dev/null
cmake --build build-bench --target bench_receive

results=build-bench/bench_receive.json
QT_QPA_PLATFORM=offscreen ./build-bench/bench_receive --benchmark_out="$results" --benchmark_out_format=json "$@"

python3 - "$results" <<'PY'
import json, sys
targets = {"framing/": 500_000, "window/frame_": 50_000}
below = False
print()
print(f"{'case':48} {'sentences/s':>14} {'target':>10}")
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    name = b["name"].split("/min_time")[0]
    rate = b.get("items_per_second")
    if rate is None:
        print(f"{name:48} {'error: ' + b.get('error_message', '?')}")
        below = True
        continue
    target = next((t for prefix, t in targets.items() if name.startswith(prefix)), None)
    verdict = "" if target is None else ("ok" if rate >= target else "BELOW TARGET")
    below |= verdict == "BELOW TARGET"
    shown = f"{target:,}" if target else "-"
    print(f"{name:48} {rate:14,.0f} {shown:>10}  {verdict}")
sys.exit(1 if below else 0)
PY
