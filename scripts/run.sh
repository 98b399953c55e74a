#!/usr/bin/env bash
# Installs what is missing, builds, and starts the viewer on the generated demo volume, in the
# four views with the mouse and keys on.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build=${BUILD_DIR:-build}
# The four views with the mouse and keys on; arguments given to this script come later and win
# (-layout one, -viewcontrols off).
args=(-viewcontrols on -layout four)
[ -f "$build/demo/demo.dat" ] && args+=(-datafile "$build/demo/demo.dat")
exec scripts/with-display.sh "$build/app/kestrane" "${args[@]}" "$@"
