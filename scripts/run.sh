#!/usr/bin/env bash
# Installs what is missing, builds, and runs the program against the device
# simulator, everything on loopback: the program on 127.0.0.1, the simulated
# device on 127.0.0.2. Without a desktop (no DISPLAY) it starts a virtual one
# with a tray. Usage: scripts/run.sh [udp|tcp|serial|demo] [seconds]
# "demo" starts no simulator: the program plays the receive log
# (build/run/Telvista_log.txt, from the recorded sample when there is none)
# once "Datei > Demo" is checked.
set -euo pipefail
cd "$(dirname "$0")/.."
channel=${1:-udp}
seconds=${2:-0}

scripts/setup.sh
scripts/build.sh

run_dir=$PWD/build/run
mkdir -p "$run_dir"
cp -r build/Icons build/data build/Beschreibung_Telvista.html "$run_dir/"
udp_port=13179
tcp_port=13180

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT INT TERM

if [ -z "${DISPLAY:-}" ]; then
    export DISPLAY=:95
    Xvfb "$DISPLAY" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    sleep 1
    trayer --edge top --align right --widthtype pixel --width 100 --height 24 >/dev/null 2>&1 &
    pids+=($!)
    echo "No desktop: running on the virtual display $DISPLAY (screenshot: DISPLAY=$DISPLAY import -window root shot.png)"
fi

sim_log=$run_dir/vantabox-sim.log
demo_option=
if [ "$channel" = demo ]; then
    [ -e "$run_dir/Telvista_log.txt" ] || cp resources/Telvista_demo_log.txt "$run_dir/Telvista_log.txt"
    demo_option=-demo
    channel=none
    echo READY >"$sim_log"
else
build/vantabox-sim --channel "$channel" --device-ip 127.0.0.2 --program-ip 127.0.0.1 \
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
[End]
CONFIG

if [ "$channel" = none ]; then
    echo "Telvista runs in $run_dir without a device; check Datei > Demo to play $run_dir/Telvista_log.txt."
else
    echo "Telvista runs in $run_dir on $channel; the simulator logs to $sim_log. Ctrl-C ends both."
fi
(cd "$run_dir" && exec ../telvista -devip 127.0.0.2 -uip 127.0.0.1 $demo_option) &
program=$!
pids+=($program)
if [ "$seconds" -gt 0 ]; then
    sleep "$seconds"
else
    wait "$program"
fi
