#!/usr/bin/env bash
# The Debian package of the build tree (cpack, as scripts/package.sh does it
# for a release build): its metadata, its documentation files, a stripped
# program, and the program started from the unpacked package on loopback.
# Usage: deb_package.sh BUILD_DIR
set -uo pipefail
build_dir=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 \
    || { cat "$tmp/cpack.log"; fail "cpack"; }
deb=$(ls "$tmp"/out/telvista_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { cat "$tmp/cpack.log"; fail "no package written"; }
echo "package: $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = telvista ] || fail "Package: $(field Package)"
version=$(field Version)
[[ "$version" == *-1 ]] || fail "Version: $version"
depends=$(field Depends)
echo "Depends: $depends"
for needed in libqt6widgets6 libqt6network6 libqt6serialport6 libc6 qt6-qpa-plugins; do
    grep -q "$needed" <<<"$depends" || fail "Depends lacks $needed"
done

root=$tmp/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
for file in usr/bin/telvista usr/bin/telvista-track usr/share/man/man1/telvista-track.1.gz usr/share/doc/telvista/copyright usr/share/doc/telvista/changelog.Debian.gz \
    usr/share/man/man1/telvista.1.gz usr/share/applications/de.corvanet.telvista.desktop \
    usr/share/telvista/Icons/Icon0.png usr/lib/sysctl.d/60-telvista.conf; do
    [ -s "$root/$file" ] || fail "package lacks /$file"
done
head -n 1 "$root/usr/share/doc/telvista/copyright" | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
    || fail "copyright is not machine-readable"
file "$root/usr/bin/telvista" | grep -q ', stripped' || fail "program not stripped: $(file "$root/usr/bin/telvista")"
file "$root/usr/bin/telvista-track" | grep -q ', stripped' || fail "telvista-track not stripped"
! dpkg-deb -c "$deb" | grep -qE 'nmea|\.chk$' || fail "test data in the package"

# The packaged program starts, on loopback, and ends once its event loop runs.
work=$tmp/work
mkdir -p "$work/config" "$work/runtime"
chmod 700 "$work/runtime"
cp "$root/usr/share/doc/telvista/examples/config.txt" "$work/config.txt"
(cd "$work" && QT_QPA_PLATFORM=offscreen TELVISTA_EXIT_WHEN_RUNNING=1 XDG_CONFIG_HOME="$work/config" \
    XDG_RUNTIME_DIR="$work/runtime" timeout 60 "$root/usr/bin/telvista" -devip 127.0.0.2 -uip 127.0.0.1 \
    >"$tmp/run.log" 2>&1)
status=$?
cat "$tmp/run.log"
[ "$status" -eq 0 ] || fail "the packaged program ended with status $status"
grep -q "running after" "$tmp/run.log" || fail "the event loop did not run"
"$root/usr/bin/telvista" --version | grep -qx "telvista ${version%-*}" || fail "--version of the packaged program"

# Debian's checker finds no error (its warnings are listed by scripts/package.sh).
lintian --tag-display-limit 0 "$deb" >"$tmp/lintian.log" 2>&1
cat "$tmp/lintian.log"
! grep -q '^E: ' "$tmp/lintian.log" || fail "lintian reports errors"
echo "PASS"
