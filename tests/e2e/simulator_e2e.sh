#!/usr/bin/env bash
# The program against the simulated Vantabox over loopback (program on
# 127.0.0.1, device on 127.0.0.2), under Xvfb with every panel shown: after a
# few seconds the data file must hold plausible values for every quantity the
# status cycle feeds, and a screenshot of the window is kept as an artifact.
set -euo pipefail

build_dir=$(cd "$1" && pwd)
channel=${2:-udp}
source "$(dirname "$0")/../../scripts/desktop.sh"
start_xvfb

# A free port pair: the simulator refuses to start when its port is taken.
port=$((20000 + RANDOM % 20000))

"$build_dir/vantabox-sim" --channel "$channel" --device-ip 127.0.0.2 --program-ip 127.0.0.1 \
    --udp-port "$port" --tcp-port "$port" --rate 250 --seed 7 >"$work/sim.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do grep -q '^READY' "$work/sim.log" 2>/dev/null && break; sleep 0.1; done
serial_port=$(awk '/^PTY / { print $2; exit }' "$work/sim.log")

prepare_run_dir "$work"
cat >"$work/config.txt" <<CONFIG
[Configuration for Telvista]
device_ip = 127.0.0.2
udp_ip = 127.0.0.1
data_input = $channel
udp_port = $port
tcp_port = $port
serial_port = ${serial_port:-/dev/null}
baud_rate = 115200
bubble = no
motrixctrl = yes
[End]
CONFIG
{
    echo '[General]'
    for panel in history details datarate roaming gps dr gpio mip ipsec; do echo "show_$panel=true"; done
    echo 'expand_gpioout=true'
    echo 'extend=true'
    echo 'df_status=true'
    echo 'df_interval=1'
    echo 'df_path=telvista.data'
} >"$work/config/Corvanet/Telvista.conf"

start_program "$display" "$work"

sleep 6
window=$(main_window "$display")
[ -n "$window" ] || fail "the main window did not show"
DISPLAY=$display import -window "$window" "$artifacts/main_window_$channel.png"
# The program rewrites the file every second: read it once it has stopped.
stop_all

data="$work/telvista.data"
[ -f "$data" ] || fail "no data file was written"
fail_with_file() { [ -f "$work/telvista.data" ] && cat "$work/telvista.data"; fail "$@"; }
check() {
    local key=$1 pattern=$2 found
    found=$(sed -n -E "s/^${key}0*=//p" "$data")
    [[ "$found" =~ $pattern ]] || fail_with_file "$key is '$found', expected /$pattern/"
    echo "$key = $found"
}
[ "$(head -n 1 "$data")" = "# Telvista Data File" ] || fail "header missing"
[ "$(wc -l <"$data")" -eq 30 ] || fail "the data file has $(wc -l <"$data") lines"
check date '^[0-9]{4}-[0-9]{2}-[0-9]{2}$'
check time '^[0-9]{2}:[0-9]{2}:[0-9]{2}$'
check mode '^(GSM|GPRS|EDGE|UMTS|HSDPA|HSUPA|HSPA\+?|LTE|DC-HSPA\+|unbekannt)$'
check signal '^-[0-9]+(\.[0-9]+)?$'
check connection '^[A-Z]+$'
check temperature '^-?[0-9]+$'
check supply_voltage '^[0-9]+(\.[0-9])?$'
check data_upload '^[0-9]+$'
check data_download '^[0-9]+$'
check gps_satellites '^[0-9]+$'
check latitude '^[0-9]{4}\.[0-9]+,[NS]$|^$'
check longitude '^[0-9]{5}\.[0-9]+,[EW]$|^$'
check gps_speed '^[0-9]+(\.[0-9]+)?$'
check gps_direction '^[0-9]+(\.[0-9]+)?$'
check gps_or_dr '^(gps|differential gps|dead reckoning|invalid)$'
check mobile_ip_status '^[A-Za-z]+$'
check mobile_ip_device '^[a-z]+[0-9]'
echo "data file plausible after a run against the simulator over $channel"
