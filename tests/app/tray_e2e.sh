#!/usr/bin/env bash
# Runs the built program as a user would, under Xvfb: once with a tray host
# (window hidden at start, a click on the tray icon opens it) and once
# without one (window shown at start). Saves screenshots as artifacts.
set -euo pipefail

build_dir=$(cd "$1" && pwd)
source "$(dirname "$0")/../support/desktop.sh"

write_config() {
    printf '[Configuration for Telvista]\ndevice_ip = 127.0.0.2\nudp_ip = 127.0.0.1\nbubble = no\n[End]\n' >"$1/config.txt"
    printf '[General]\nshow_history=true\nshow_details=true\nshow_gps=true\nshow_roaming=true\n' \
        >"$1/config/Corvanet/Telvista.conf"
}

wait_for_window() {
    for _ in $(seq 100); do
        [ -n "$(main_window "$1")" ] && return 0
        sleep 0.1
    done
    return 1
}

# Geometry "x y" of the program's icon docked in the tray host.
tray_icon_position() {
    DISPLAY=$1 xwininfo -root -tree | awk '/"telvista": \("telvista" "telvista"\)  22x22/ {
        split($NF, p, "+"); print p[2] + 11, p[3] + 11; exit }'
}

echo "== with a tray host"
start_xvfb
DISPLAY=$display trayer --edge top --align right --widthtype pixel --width 100 --height 24 >/dev/null 2>&1 &
pids+=($!)
prepare_run_dir "$work/tray"
write_config "$work/tray"
start_program "$display" "$work/tray"

position=""
for _ in $(seq 100); do
    position=$(tray_icon_position "$display")
    [ -n "$position" ] && break
    sleep 0.1
done
[ -n "$position" ] || fail "the tray icon did not dock"
echo "tray icon at $position"
sleep 1
[ -z "$(main_window "$display")" ] || fail "the main window is visible at start although a tray exists"

read -r x y <<<"$position"
DISPLAY=$display xdotool mousemove "$x" "$y" click 1
wait_for_window "$display" || fail "a click on the tray icon did not open the window"
sleep 0.5
DISPLAY=$display import -window root "$artifacts/window_from_tray.png"
DISPLAY=$display import -window "$(main_window "$display")" "$artifacts/main_window.png"
echo "window opened from the tray"

echo "== without a tray host"
start_xvfb
prepare_run_dir "$work/notray"
write_config "$work/notray"
start_program "$display" "$work/notray"
wait_for_window "$display" || fail "without a tray the window must show at start"
DISPLAY=$display import -window root "$artifacts/window_without_tray.png"
echo "window shown at start without a tray"

echo "tray start-up as expected"
