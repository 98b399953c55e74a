#!/usr/bin/env bash
# Makes the scan picture of docs/scans.md from a build in ./build (or $BUILD_DIR): the demo head
# written as a gzipped NIfTI scan, converted by kestrane-import, opened in the viewer and saved
# in each slice direction with the viewer's own screenshot key (Ctrl+G); the three screenshots
# go side by side into docs/scan-slices.png and the converter's output into docs/scan-import.txt.
#
#   scripts/with-display.sh scripts/scan-picture.sh
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
build=$(realpath "${BUILD_DIR:-build}")
work=$(mktemp -d)
viewer=
trap '[ -n "$viewer" ] && kill "$viewer" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
ln -s "$source/shaders" shaders

"$build/tools/make_demo_scan" head.nii.gz
"$build/import/kestrane-import" head.nii.gz head.dat | tr '\r' '\n' | grep -v -e '^- Converting ([0-9]*%) ...$' -e '^$' \
  | sed "s|$work/||g" >import.txt

source "$source/scripts/viewer-window.sh"
startViewer -datafile head.dat

# Slice numbers: the middle of the converted 160 x 192 x 96 volume along each direction.
shot=0
snap() {   # Ctrl+G with the pointer in the render area, then wait for the next KestraneNNNN.png
  xdotool mousemove --window "$window" 700 400 key --clearmodifiers ctrl+g
  waitFor test -s "$(printf 'Kestrane%04d.png' "$shot")"
  sleep 0.5
  shot=$((shot + 1))
}
for direction in X:80 Y:96 Z:48; do
  clickOn "${direction%:*}-Direction"
  clickOn "Nr.:"
  xdotool type --delay 20 "${direction#*:}"
  xdotool key Return
  sleep 1
  snap
done
# The ray-cast view, whose box has the scan's true shape from the spacing in head.ini.
clickOn "Volume Rendering"
sleep 3
snap

mkdir -p "$source/docs"
convert Kestrane000[0-3].png -fuzz 2% -trim +repage -resize x320 \
  -bordercolor black -border 12 +append "$source/docs/scan-slices.png"
cp import.txt "$source/docs/scan-import.txt"
echo "Wrote docs/scan-slices.png and docs/scan-import.txt"
