#!/usr/bin/env bash
# Runs the built program as a user would, under Xvfb: once with a tray host
# (window hidden at start, a click on the tray icon opens it, "Beenden" from
# the tray menu ends it with the window shown) and once without one (window
# shown at start). Saves screenshots as artifacts.
set -euo pipefail

build_dir=$(cd "$1" && pwd)
source "$(dirname "$0")/../support/desktop.sh"

# Run folder and "yes" or "no" for the balloon shown when the window closes to
# the tray.
write_config() {
    printf '[Configuration for Telvista]\ndevice_ip = 127.0.0.2\nudp_ip = 127.0.0.1\nbubble = %s\n[End]\n' "$2" \
        >"$1/config.txt"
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

# Clicks the tray icon with mouse button $2. The position is read right
# before the click: the tray host may have moved the icon since it docked.
click_tray_icon() {
    local position x y
    position=$(tray_icon_position "$1")
    [ -n "$position" ] || return 1
    read -r x y <<<"$position"
    DISPLAY=$1 xdotool mousemove "$x" "$y" click "$2"
}

# The id of the tray menu while it is shown (a popup of the program's class
# that is neither the icon nor a titled window).
tray_menu() {
    local id
    for id in $(DISPLAY=$1 xwininfo -root -tree |
        awk '/"telvista": \("telvista" "telvista"\)/ && !/ 22x22/ { print $1 }'); do
        DISPLAY=$1 xwininfo -id "$id" | grep -q 'IsViewable' && { echo "$id"; return 0; }
    done
    return 1
}

wait_for_tray_menu() {
    for _ in $(seq 30); do
        tray_menu "$1" >/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# True once process $1 has ended (within about five seconds).
wait_for_exit() {
    for _ in $(seq 50); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

echo "== with a tray host"
start_xvfb
DISPLAY=$display trayer --edge top --align right --widthtype pixel --width 100 --height 24 >"$work/trayer.log" 2>&1 &
pids+=($!)
# The program looks for a tray once, at start: the host must be up first.
for _ in $(seq 100); do
    DISPLAY=$display xdotool search --class trayer >/dev/null 2>&1 && break
    sleep 0.1
done
DISPLAY=$display xdotool search --class trayer >/dev/null 2>&1 || fail "the tray host did not start"
sleep 0.3
prepare_run_dir "$work/tray"
write_config "$work/tray" yes
start_program "$display" "$work/tray"
program=${pids[-1]}

docked=""
for _ in $(seq 300); do  # a loaded machine can take a while to start both
    [ -n "$(tray_icon_position "$display")" ] && { docked=yes; break; }
    sleep 0.1
done
[ -n "$docked" ] || fail "the tray icon did not dock"
echo "tray icon at $(tray_icon_position "$display")"
sleep 1
[ -z "$(main_window "$display")" ] || fail "the main window is visible at start although a tray exists"

# Clicks the tray icon with mouse button $1 and waits with $2 for what it
# opens. Under load the first click can miss the icon while the tray host
# still arranges it: one more try before giving up.
click_tray_until() {
    local button=$1 wait_for=$2 attempt
    for attempt in 1 2; do
        click_tray_icon "$display" "$button" && "$wait_for" "$display" && return 0
        echo "nothing opened after click $attempt with button $button"
    done
    return 1
}

click_tray_until 1 wait_for_window || fail "a click on the tray icon did not open the window"
sleep 0.5
DISPLAY=$display import -window root "$artifacts/window_from_tray.png"
DISPLAY=$display import -window "$(main_window "$display")" "$artifacts/main_window.png"
echo "window opened from the tray"

# "Beenden" from the tray menu while the window is shown: the last entry of
# the menu, reached with the arrow key. The window closing to the tray shows
# the balloon, which must not keep the program alive.
# Only opening the menu is tried twice: a second "Beenden" could succeed
# where the first failed, once the balloon is gone.
click_tray_until 3 wait_for_tray_menu || fail "a right click on the tray icon did not open its menu"
DISPLAY=$display xdotool key Up Return
wait_for_exit "$program" || fail "\"Beenden\" did not end the program while the window was shown"
grep -q '^df_path=' "$work/tray/config/Corvanet/Telvista.conf" || fail "the settings were not saved at Beenden"
echo "Beenden ended the program and saved the settings"

echo "== without a tray host"
start_xvfb
prepare_run_dir "$work/notray"
write_config "$work/notray" no
start_program "$display" "$work/notray"
wait_for_window "$display" || fail "without a tray the window must show at start"
DISPLAY=$display import -window root "$artifacts/window_without_tray.png"
echo "window shown at start without a tray"

echo "tray start-up as expected"
