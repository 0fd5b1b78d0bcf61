#!/usr/bin/env bash
# --help and --version answer without a display and without opening a
# window (the X11 platform is asked for and no display is there), exit 0.
# Usage: info_options.sh PROGRAM VERSION
set -uo pipefail
program=$1 expected=$2
fail() { echo "FAIL: $*"; exit 1; }
run() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb timeout 20 "$program" "$@"; }

version=$(run --version 2>&1) || fail "--version ended with status $?: $version"
[ "$version" = "telvista $expected" ] || fail "--version printed: $version"

help=$(run -di tcp --help 2>&1) || fail "--help ended with status $?: $help"
echo "$help"
for option in -di -uip -uport -devip -tport -sport -baud -snmp -demo --help --version; do
    grep -qe "^  $option " <<<"$help" || fail "--help does not name $option"
done
grep -q "^Aufruf: telvista" <<<"$help" || fail "--help is not German"
echo "PASS"
