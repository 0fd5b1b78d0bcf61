#!/usr/bin/env bash
# Telvista's receive path against gpsd's gpsdecode on the same sentences:
# whole-process CPU per sentence and their ratio, for each stream and path,
# under a flood and at a steady rate (see bench/compare.py). Builds Release
# into build-bench/ (the normal build is not touched), all traffic on
# loopback (program 127.0.0.1, sender 127.0.0.2).
# --before REV also builds the program as it was at the git revision REV
# (into build-before/) and runs it beside every Telvista run.
# Usage: bench/compare.sh [--before REV] [--sentences N] [--steady-seconds S] [--repeat K]
#                         [--rows gga-udp10,status-2k,...] [--json FILE]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh gpsd-clients libbenchmark-dev

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
before=()
args=()
while [ $# -gt 0 ]; do
    if [ "$1" = "--before" ] && [ $# -ge 2 ]; then
        rev=$2
        shift 2
        rm -rf build-before/src
        mkdir -p build-before/src
        git archive "$rev" | tar -x -C build-before/src
        cmake -S build-before/src -B build-before/build -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
        cmake --build build-before/build --target telvista >/dev/null
        before=(--before build-before/build)
    else
        args+=("$1")
        shift
    fi
done

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTELVISTA_BENCH=ON "${launcher[@]}" >/dev/null
cmake --build build-bench --target telvista vantabox-sim steady_send floor_receive >/dev/null

exec python3 bench/compare.py --build build-bench "${before[@]}" "${args[@]}"
