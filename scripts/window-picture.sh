#!/usr/bin/env bash
# Makes the README's first picture from a build in ./build (or $BUILD_DIR): the whole viewer
# window, panel included, on a real scan. The viewer opens the ch2 MRI template of Debian's
# mricron-data directly (-datafile on the NIfTI file), is switched to lit ray casting with the
# transfer-function window shown, turned to the anterior view (key 1) and captured from the
# X server once its still frames have settled. Writes docs/window.png.
#
#   scripts/with-display.sh scripts/window-picture.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
build=$(realpath "${BUILD_DIR:-build}")
scan=${SCAN:-/usr/share/mricron/templates/ch2.nii.gz}
[ -f "$scan" ] || { echo "window-picture: $scan is missing (apt-get install mricron-data)" >&2; exit 1; }
work=$(mktemp -d)
viewer=
trap '[ -n "$viewer" ] && kill "$viewer" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
ln -s "$source/shaders" shaders

source "$source/scripts/viewer-window.sh"
startViewer -viewcontrols on -datafile "$scan"

clickOn "Volume Rendering"
clickOn "Enable Lighting (only Compositing)"
clickOn "Show TF + ColorChooser"
# The anterior view: key 1 with the pointer over the render area, then the pointer out of the way.
xdotool mousemove --window "$window" 670 250 key 1
xdotool mousemove --window "$window" 1023 0
sleep 5

mkdir -p "$source/docs"
import -window "$window" "$source/docs/window.png"
echo "Wrote docs/window.png"
