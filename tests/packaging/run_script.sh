#!/usr/bin/env bash
# scripts/run.sh without a desktop whose own virtual desktop cannot start:
# it says so, ends with a non-zero status and starts neither the simulator
# nor the program (on nobody else's display either).
# Usage: run_script.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$1 build_dir=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/bin"
printf '#!/bin/sh\necho "Xvfb stand-in: no server here" >&2\nexit 1\n' >"$tmp/bin/Xvfb"
chmod +x "$tmp/bin/Xvfb"

env -u DISPLAY -u WAYLAND_DISPLAY PATH="$tmp/bin:$PATH" TELVISTA_RUN_NO_BUILD=1 TELVISTA_BUILD_DIR="$build_dir" \
    timeout 60 "$source_dir/scripts/run.sh" udp 2 >"$tmp/out" 2>&1
status=$?
cat "$tmp/out"
fail() { echo "FAIL: $*"; exit 1; }
[ "$status" -ne 0 ] || fail "run.sh ended with status 0"
[ "$status" -ne 124 ] || fail "run.sh did not end"
grep -q "virtual desktop could not start" "$tmp/out" || fail "no word that the desktop did not start"
grep -q "no server here" "$tmp/out" || fail "the server's own words are not shown"
! grep -q "Telvista runs in" "$tmp/out" || fail "the program was started"
echo "PASS"
