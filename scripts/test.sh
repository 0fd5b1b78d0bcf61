#!/usr/bin/env bash
# Installs what is missing, builds everything with the address and
# undefined-behaviour checkers into build/ and runs every test there.
# Screenshots of the user-level tests land in build/artifacts/. Arguments go
# to ctest, for example scripts/test.sh -R tst_control. scripts/run.sh and
# the package keep normal builds of their own (build-run/, build-package/).
#
# Any report of either checker fails the run: the test process itself stops
# at the first one, and what a program started by a test reports (the
# program, the simulator, telvista-track) is written to build/sanitizer/,
# which must stay empty.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
SANITIZE=1 scripts/build.sh

cd build
reports=$PWD/sanitizer
rm -rf "$reports"
mkdir -p "$reports"
# Leaks are not checked: Qt's plug-ins, fonts and X libraries keep memory
# until the process ends, which the leak checker would report in every test.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1:log_path=$reports/asan}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan}
status=0
ctest --output-on-failure --timeout 900 "$@" || status=$?
if [ -n "$(ls -A "$reports")" ]; then
    for report in "$reports"/*; do
        echo "--- sanitizer report $report"
        cat "$report"
    done
    echo "test.sh: the sanitizers reported faults (above)" >&2
    exit 1
fi
exit "$status"
