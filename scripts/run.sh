#!/usr/bin/env bash
# Installs what is missing, builds the program and the device simulator (not
# the tests), and runs the program against the simulator, everything on
# loopback: the program on 127.0.0.1, the simulated device on 127.0.0.2.
# Without a desktop (no DISPLAY) it starts a virtual one of its own, on a
# free display number, with a tray; when that one cannot start it says so and
# ends with exit status 1. Usage: scripts/run.sh [udp|tcp|serial|demo] [seconds]
# "demo" starts no simulator: the program plays the receive log
# (build-run/run/Telvista_log.txt, from the recorded sample when there is none)
# once "Datei > Demo" is checked.
# TELVISTA_BUILD_DIR names another build tree (default build-run/; build/
# is the tests' sanitizer build), and
# TELVISTA_RUN_NO_BUILD=1 uses it as it is, without setup or build.
set -euo pipefail
cd "$(dirname "$0")/.."
channel=${1:-udp}
seconds=${2:-0}
build_dir=${TELVISTA_BUILD_DIR:-$PWD/build-run}

if [ -z "${TELVISTA_RUN_NO_BUILD:-}" ]; then
    scripts/setup.sh
    BUILD_TESTING=OFF BUILD_DIR="$build_dir" scripts/build.sh
fi

# A private display (start_xvfb), the list of started processes (pids) and
# their clean-up at exit, shared with the user-level tests.
source scripts/desktop.sh
trap cleanup EXIT INT TERM
fail() {
    echo "run.sh: $*: the virtual desktop could not start, so Telvista was not started." >&2
    local log
    for log in "$work"/xvfb-*.log; do
        [ -s "$log" ] && { echo "--- $log" >&2; tail -n 20 "$log" >&2; }
    done
    exit 1
}

if [ -z "${DISPLAY:-}" ]; then
    start_xvfb
    export DISPLAY=$display
    trayer --edge top --align right --widthtype pixel --width 100 --height 24 >/dev/null 2>&1 &
    pids+=($!)
    echo "No desktop: running on the virtual display $DISPLAY (screenshot: DISPLAY=$DISPLAY import -window root shot.png)"
fi

run_dir=$build_dir/run
mkdir -p "$run_dir"
cp -r "$build_dir/Icons" "$build_dir/data" "$build_dir/Beschreibung_Telvista.html" "$run_dir/"
udp_port=13179
tcp_port=13180

sim_log=$run_dir/vantabox-sim.log
demo_option=
demo_lines=
if [ "$channel" = demo ]; then
    # A cycle a second, as recorded: the weak stretch and the dead zone of
    # the sample come within a minute or two.
    demo_lines="demo_rate = 1000"
    [ -e "$run_dir/Telvista_log.txt" ] || cp resources/Telvista_demo_log.txt "$run_dir/Telvista_log.txt"
    demo_option=-demo
    channel=none
    echo READY >"$sim_log"
else
"$build_dir/vantabox-sim" --channel "$channel" --device-ip 127.0.0.2 --program-ip 127.0.0.1 \
    --udp-port "$udp_port" --tcp-port "$tcp_port" >"$sim_log" 2>&1 &
pids+=($!)
fi
serial_port=/dev/null
for _ in $(seq 50); do
    grep -q '^READY' "$sim_log" 2>/dev/null && break
    sleep 0.1
done
if [ "$channel" = serial ]; then
    serial_port=$(awk '/^PTY / { print $2; exit }' "$sim_log")
fi

cat >"$run_dir/config.txt" <<CONFIG
Telvista against the simulated Vantabox, all on loopback.
[Configuration for Telvista]
device_ip = 127.0.0.2
udp_ip = 127.0.0.1
data_input = $channel
udp_port = $udp_port
tcp_port = $tcp_port
serial_port = $serial_port
baud_rate = 115200
$demo_lines
[End]
CONFIG

if [ "$channel" = none ]; then
    echo "Telvista runs in $run_dir without a device; check Datei > Demo to play $run_dir/Telvista_log.txt."
else
    echo "Telvista runs in $run_dir on $channel; the simulator logs to $sim_log. Ctrl-C ends both."
fi
(cd "$run_dir" && exec "$build_dir/telvista" -devip 127.0.0.2 -uip 127.0.0.1 $demo_option) &
program=$!
pids+=($program)
if [ "$seconds" -gt 0 ]; then
    sleep "$seconds"
else
    wait "$program"
fi
