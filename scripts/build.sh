#!/usr/bin/env bash
# Configures and builds into build/ (or BUILD_DIR): the program lands at
# build/telvista with its pictures and help page beside it. BUILD_TESTING=OFF
# builds only the program and the device simulator (scripts/run.sh), the
# default ON builds the tests as well (scripts/test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" \
    -DBUILD_TESTING="${BUILD_TESTING:-ON}" >/dev/null
cmake --build "$build_dir"
