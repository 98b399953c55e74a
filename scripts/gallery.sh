#!/usr/bin/env bash
# Regenerates the pictures of the README and docs/*.md with kestrane-render, no X server needed
# (the window itself is scripts/window-picture.sh's, docs/clean-pictures are kept comparisons): the demo
# head in each method (docs/gallery), the transfer-function presets on it (docs/presets), the
# converted demo scan in its slices and ray cast (docs/scan-slices.png, docs/scan-import.txt)
# and a real MRI scan, the ch2 template of Debian's mricron-data, in each method and preset
# (docs/scan) and in the four views (docs/four-views.png), and the AAL atlas on its grid as a label map (docs/labels). The views (camera, light, cuts) are the options files in docs/views/. Installs
# what is missing and builds first.
#
#   scripts/gallery.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
source=$PWD
build=$(realpath "${BUILD_DIR:-build}")
render="$build/offscreen/kestrane-render"
views=$source/docs/views
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# picture OUT.png VOLUME ARGUMENTS...: one picture, only its last line on the console
picture() {
  local out=$1 volume=$2
  shift 2
  env -u DISPLAY "$render" "$volume" "$out" "$@" | tail -1
}

demo=$build/demo/demo.dat
mkdir -p docs/gallery docs/presets docs/scan
# methods WRITER VIEW ISO: the four methods and lit compositing of one view
methods() {
  local write=$1 view=$2 iso=$3
  $write compositing --options "$view"
  $write compositing_lit --options "$view" --lighting
  $write xray --options "$view" --method xray
  $write mip --options "$view" --method mip
  $write firsthit --options "$view" --method firsthit --iso "$iso"
}

gallery() { picture "docs/gallery/$1.png" "$demo" --size 560x480 "${@:2}"; }
methods gallery "$views/demo_face.xml" 0.5
gallery firsthit_brain --options "$views/demo_face_cut.xml" --method firsthit --iso 0.36
gallery clipped --options "$views/demo_face_cut.xml" --lighting
gallery closeup --options "$views/demo_closeup.xml" --lighting
gallery slice --slice z 48

for preset in presets/*.xml; do
  picture "docs/presets/$(basename "$preset" .xml).png" "$demo" --size 520x700 \
    --options "$views/demo_front.xml" --options "$preset" --lighting
done

# The demo head as a CT-like NIfTI scan, converted; its middle slices and its ray-cast box.
"$build/tools/make_demo_scan" "$work/head.nii.gz" >/dev/null
(cd "$work" && "$build/import/kestrane-import" head.nii.gz head.dat) | tr '\r' '\n' \
  | grep -v -e '^- Converting ([0-9]*%) ...$' -e '^$' >docs/scan-import.txt
for slice in "x 80" "y 96" "z 48"; do
  picture "$work/slice-${slice% *}.png" "$work/head.dat" --slice $slice
done
picture "$work/ray.png" "$work/head.dat"
convert "$work"/slice-{x,y,z}.png "$work/ray.png" -fuzz 2% -trim +repage -resize x320 \
  -bordercolor black -border 12 +append docs/scan-slices.png

# A real scan: the ch2 MRI template (a T1 head with its skin), converted.
ch2=/usr/share/mricron/templates/ch2.nii.gz
"$build/import/kestrane-import" "$ch2" "$work/ch2.dat" >/dev/null
scan() { picture "docs/scan/$1.png" "$work/ch2.dat" --size 480x480 "${@:2}"; }
methods scan "$views/scan_face.xml" 0.3
scan slice --slice z 90
for preset in presets/*.xml; do
  scan "$(basename "$preset" .xml)" --options "$views/scan_face_cut.xml" --options "$preset" --lighting
done
# The README's first picture: the same scan opened directly, in the viewer's four views.
picture docs/four-views.png "$ch2" --layout four --size 960x800 --options "$views/scan_face_cut.xml" \
  --options presets/mri_brain.xml --lighting

# An atlas on the same grid: the AAL labels, coloured by the ".lut" beside them (docs/labels).
aal=/usr/share/mricron/templates/aal.nii.gz
mkdir -p docs/labels
atlas() { picture "docs/labels/$1.png" "$aal" --size 480x480 "${@:2}"; }
atlas slice --slice z 90
atlas compositing --options "$views/scan_face.xml" --lighting
atlas firsthit --options "$views/scan_face.xml" --method firsthit
atlas hippocampus --options "$views/scan_face.xml" --method firsthit --hitlabel 37
echo "- Gallery written to docs/"
