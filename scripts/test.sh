#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (with a private Xvfb when there is
# no display).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build=${BUILD_DIR:-build}
cd "$build"
../scripts/with-display.sh ctest --output-on-failure -j"$(nproc)"
