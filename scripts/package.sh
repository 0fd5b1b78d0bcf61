#!/usr/bin/env bash
# Builds the Debian package of Telvista, build-package/telvista_VERSION-1_ARCH.deb:
# a release build of what the package holds (the target telvista_installed:
# the programs and the documentation files) with Debian's hardening flags, packed
# by cpack (dependencies from dpkg-shlibdeps, stripped program, compressed
# manual page and changelog, machine-readable copyright), then checked by
# lintian. Exit status 1 when lintian finds an error; its warnings are shown.
# Install it with: apt install ./build-package/telvista_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build-package}

scripts/setup.sh

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF "${launcher[@]}" \
    -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build_dir" --target telvista_installed

rm -f "$build_dir"/telvista_*.deb
(cd "$build_dir" && cpack -G DEB >cpack.log) || { cat "$build_dir/cpack.log"; exit 1; }
deb=$(ls "$build_dir"/telvista_*.deb)
echo "package: $deb"
dpkg-deb --field "$deb"

echo "lintian:"
lintian --tag-display-limit 0 "$deb" | tee "$build_dir/lintian.log"
if grep -q '^E: ' "$build_dir/lintian.log"; then
    echo "lintian found errors" >&2
    exit 1
fi
echo "no lintian errors"
