#!/usr/bin/env bash
# Installs what is missing, builds, and starts the viewer on the generated demo volume.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build=${BUILD_DIR:-build}
args=()
[ -f "$build/demo/demo.dat" ] && args=(-datafile "$build/demo/demo.dat")
exec scripts/with-display.sh "$build/app/kestrane" "${args[@]}" "$@"
