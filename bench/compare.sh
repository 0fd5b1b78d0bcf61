#!/usr/bin/env bash
# Telvista's receive path against gpsd's gpsdecode on the same sentences:
# whole-process CPU per sentence and their ratio, for each stream and path.
# Builds Release into build-bench/ (the normal build is not touched), all
# traffic on loopback (program 127.0.0.1, sender 127.0.0.2).
# Usage: bench/compare.sh [--sentences N] [--repeat K] [--rows gga-udp10,...] [--json FILE]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh gpsd-clients libbenchmark-dev

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTELVISTA_BENCH=ON >/dev/null
cmake --build build-bench --target telvista vantabox-sim >/dev/null

exec python3 bench/compare.py --build build-bench "$@"
