#!/usr/bin/env bash
# Renders the demo head in each method (and lit, clipped, close up, slice) to
# docs/gallery/*.png, the pictures of the README, with the program's own frames and
# screenshots. Installs what is missing and builds first.
#
#   scripts/gallery.sh [OUTDIR]          (default docs/gallery)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build=${BUILD_DIR:-build}
out=${1:-docs/gallery}
scripts/with-display.sh "$build/tools/render_gallery" "$build/demo/demo.dat" "$out" >/dev/null
echo "- Gallery written to $out/"
ls "$out"
