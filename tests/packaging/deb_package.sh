#!/usr/bin/env bash
# scripts/package.sh as on a fresh clone, into an empty build folder (a
# release build, several minutes), and the package it writes: its metadata,
# its files, stripped programs, nothing that changes the machine's settings,
# no lintian error, and the program started from the unpacked package on
# loopback.
# Usage: deb_package.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

# Nothing of the test build reaches the package build (its compiler flags,
# generator or install destination), and whatever the tools keep in a home,
# cache or temporary folder stays in this one.
mkdir -p "$tmp/home" "$tmp/tmp"
unset CC CXX CFLAGS CXXFLAGS CPPFLAGS LDFLAGS DESTDIR MAKEFLAGS NINJA_STATUS
for variable in $(compgen -e | grep -E '^(CMAKE|CTEST|CPACK)_'); do unset "$variable"; done
started=$SECONDS
HOME=$tmp/home XDG_CACHE_HOME=$tmp/home/.cache TMPDIR=$tmp/tmp CCACHE_DISABLE=1 BUILD_DIR=$tmp/build \
    "$source_dir/scripts/package.sh" >"$tmp/package.log" 2>&1
status=$?
echo "scripts/package.sh: status $status after $((SECONDS - started)) s"
[ "$status" -eq 0 ] || { tail -n 60 "$tmp/package.log"; fail "scripts/package.sh ended with status $status"; }
deb=$(ls "$tmp"/build/telvista_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { cat "$tmp/package.log"; fail "no package written"; }
echo "package: $(basename "$deb")"
# Debian's checker found no error (package.sh ends with status 1 on one);
# its warnings are shown.
[ -f "$tmp/build/lintian.log" ] || fail "package.sh ran no lintian"
cat "$tmp/build/lintian.log"
! grep -q '^E: ' "$tmp/build/lintian.log" || fail "lintian reports errors"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = telvista ] || fail "Package: $(field Package)"
version=$(field Version)
[[ "$version" == *-1 ]] || fail "Version: $version"
depends=$(field Depends)
echo "Depends: $depends"
for needed in libqt6widgets6 libqt6network6 libqt6serialport6 libqt6sql6 libqt6sql6-sqlite libc6 qt6-qpa-plugins; do
    grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed"
done

root=$tmp/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
for file in usr/bin/telvista usr/bin/telvista-track usr/share/man/man1/telvista-track.1.gz usr/share/doc/telvista/copyright usr/share/doc/telvista/changelog.Debian.gz \
    usr/share/man/man1/telvista.1.gz usr/share/applications/de.corvanet.telvista.desktop; do
    [ -s "$root/$file" ] || fail "package lacks /$file"
done
head -n 1 "$root/usr/share/doc/telvista/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    || fail "copyright is not machine-readable"
file "$root/usr/bin/telvista" | grep -q ', stripped' || fail "program not stripped: $(file "$root/usr/bin/telvista")"
file "$root/usr/bin/telvista-track" | grep -q ', stripped' || fail "telvista-track not stripped"
dpkg-deb -c "$deb" >"$tmp/contents"
! grep -qE 'nmea|\.chk$' "$tmp/contents" || fail "test data in the package"
! grep -q 'sysctl' "$tmp/contents" || fail "the package changes kernel settings: $(grep sysctl "$tmp/contents")"
! grep -q '/usr/share/telvista/' "$tmp/contents" || fail "the package holds share/telvista, which the program never reads"

# The packaged program starts, on loopback, and ends once its event loop runs.
work=$tmp/work
mkdir -p "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
cp "$root/usr/share/doc/telvista/examples/config.txt" "$work/config.txt"
(cd "$work" && QT_QPA_PLATFORM=offscreen TELVISTA_EXIT_WHEN_RUNNING=1 XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    XDG_RUNTIME_DIR="$work/runtime" timeout 60 "$root/usr/bin/telvista" -devip 127.0.0.2 -uip 127.0.0.1 \
    >"$tmp/run.log" 2>&1)
status=$?
cat "$tmp/run.log"
[ "$status" -eq 0 ] || fail "the packaged program ended with status $status"
grep -q "running after" "$tmp/run.log" || fail "the event loop did not run"
"$root/usr/bin/telvista" --version | grep -qx "telvista ${version%-*}" || fail "--version of the packaged program"
echo "PASS"
