#!/usr/bin/env bash
# Configures and builds into build/ (or BUILD_DIR): the program lands at
# build/telvista with its pictures and help page beside it. BUILD_TESTING=OFF
# builds only the program and the device simulator (scripts/run.sh), the
# default ON builds the tests as well (scripts/test.sh). SANITIZE=1 builds
# everything with the address and undefined-behaviour checkers (at -O1, so
# that the whole suite stays quick enough to run on every submission).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
options=(-DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" -DBUILD_TESTING="${BUILD_TESTING:-ON}")
if [ -n "${SANITIZE:-}" ]; then
    flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
    options=(-DCMAKE_BUILD_TYPE=Debug -DBUILD_TESTING="${BUILD_TESTING:-ON}"
        -DCMAKE_CXX_FLAGS="$flags -O1" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined")
fi
command -v ccache >/dev/null && options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build_dir" -G Ninja "${options[@]}" >/dev/null
cmake --build "$build_dir"
