#!/usr/bin/env bash
# Configures and builds into build/: the program lands at build/telvista with
# its pictures and help page beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build build
