#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12 (as root,
# or through sudo), and any further packages named as arguments. Does
# nothing when everything is there already.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-serialport-dev libqt6sql6-sqlite libgl-dev
    xvfb xauth x11-utils trayer xdotool imagemagick
    snmp snmpd
    gpsbabel poppler-utils python3
    gdal-bin
    qt6-translations-l10n
    desktop-file-utils appstream man-db librsvg2-bin dpkg-dev lintian
    "$@"
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" </dev/null
