# Sourced by the scripts that make pictures from the viewer's own window (scan-picture.sh,
# window-picture.sh): start the viewer in the current folder, wait for it, and click panel
# controls by their labels. Needs $build (the build tree) and a display.

# waitFor TEST... : up to 60 seconds
waitFor() {
  for _ in $(seq 600); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  echo "$(basename "$0"): timed out waiting for: $*" >&2
  return 1
}

# startViewer ARGUMENTS...: the viewer with its panel layout in ./layout.txt and its console in
# ./viewer.log, once its volume is loaded; sets viewer (its pid) and window (moved to 0,0).
startViewer() {
  KESTRANE_PANEL_LAYOUT=$PWD/layout.txt "$build/app/kestrane" "$@" >viewer.log 2>&1 &
  viewer=$!
  waitFor grep -q -- '- Gradients computed.' viewer.log
  window=$(xdotool search --sync --name '^Volume Rendering Application$' | head -1)
  xdotool windowmove "$window" 0 0
  sleep 1
}

# The centre of a panel control from the layout file: id, enabled, x, y, width, height, label.
centre() { awk -F'\t' -v label="$1" '$7 == label { print int($3 + $5 / 2), int($4 + $6 / 2); exit }' layout.txt; }

clickOn() {
  local at
  waitFor test -n "$(centre "$1")"
  at=$(centre "$1")
  xdotool mousemove --window "$window" ${at% *} ${at#* } click 1
  sleep 0.5
}
