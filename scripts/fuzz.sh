#!/usr/bin/env bash
# Fuzzes the receive path (framing, checksum, dispatch into a real offscreen
# main window on a loopback configuration) with libFuzzer, under the address
# and undefined-behaviour checkers (out-of-range float-to-int conversions
# included: any report stops the run as a finding), for SECONDS
# (default 60). Builds with clang into build-fuzz/; the normal build is not
# touched. New inputs collect in build-fuzz/fuzz-run/corpus/ (kept from run to
# run), crashes and leaks land in build-fuzz/fuzz-run/findings/.
# Usage: scripts/fuzz.sh [seconds]     Exit status 1 when this run found something.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

scripts/setup.sh clang libclang-rt-14-dev

cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTELVISTA_FUZZ=ON >/dev/null
cmake --build build-fuzz --target fuzz_receive

run=$PWD/build-fuzz/fuzz-run
mkdir -p "$run/corpus" "$run/findings" "$run/tmp"
rm -rf "${run:?}/tmp/"*  # working directories left behind by a crashed run
log=$run/fuzz.log
marker=$run/.started
touch "$marker"

echo "Fuzzing for $seconds s; full log: $log"
set +e
# The window works in a temporary directory of its own under tmp/. A smaller
# quarantine than the address checker's 256 MB keeps the reported RSS close
# to what the program itself holds (set ASAN_OPTIONS to override).
ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=64} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1} TMPDIR=$run/tmp QT_QPA_PLATFORM=offscreen ./build-fuzz/fuzz_receive "$run/corpus" fuzz/corpus \
    -dict=fuzz/receive.dict -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=4096 -timeout=25 \
    -artifact_prefix="$run/findings/" -print_final_stats=1 >"$log" 2>&1
status=$?
set -e

# Progress lines every few powers of two, then the summary.
grep -E '^#[0-9]+[[:space:]]+(INITED|pulse|DONE|live heap)' "$log" || true
grep -E 'ERROR|SUMMARY|runtime error|Test unit written|fuzz_receive:' "$log" || true
stat() { sed -n "s/^stat::$1:[[:space:]]*//p" "$log" | tail -1; }
rss_start=$(sed -n 's/^#[0-9]*[[:space:]]*INITED.* rss: \([0-9]*\)Mb.*/\1/p' "$log" | head -1)
rss_end=$(grep -E '^#[0-9]+.* rss: ' "$log" | tail -1 | sed -n 's/.* rss: \([0-9]*\)Mb.*/\1/p')
heap=$(sed -n 's/^#\([0-9]*\)[[:space:]]*live heap: \([0-9]*\) KB/\2 KB after \1 inputs/p' "$log")
findings=$(find "$run/findings" -type f -newer "$marker" | sort)
echo
echo "executions:     $(stat number_of_executed_units)"
echo "exec/s:         $(stat average_exec_per_sec)"
echo "rss at start:   ${rss_start:-?} MB"
echo "rss at end:     ${rss_end:-?} MB (peak $(stat peak_rss_mb) MB)"
echo "live heap:      $(echo "$heap" | head -1)"
echo "                $(echo "$heap" | tail -1)"
echo "corpus:         $(find "$run/corpus" -type f | wc -l) inputs"
if [ -n "$findings" ] || [ "$status" -ne 0 ]; then
    echo "findings (libFuzzer exit status $status):"
    echo "${findings:-  none written}"
    exit 1
fi
echo "findings:       none"
