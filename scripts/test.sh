#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. Screenshots of the
# user-level test land in build/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh
cd build
ctest --output-on-failure --timeout 600
