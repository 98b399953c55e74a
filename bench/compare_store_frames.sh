#!/usr/bin/env bash
# Times the ray caster's frames of a volume loaded from its ".dat" and from the OME-Zarr store
# kestrane-import makes of it, in one run, and prints per step and method both medians and the
# ratio (store / .dat; the goal is at most 1.1). The volume is the noisy head of
# make_demo_volume at SIZE (default 301 370 316, the benchmark's MRI head); the two loads take
# turns, ROUNDS times each (default 3), and the smaller median of each is kept. Other options go
# to bench/render_frame_bench. Needs a display (scripts/with-display.sh); from the source tree:
#
#   scripts/with-display.sh bench/compare_store_frames.sh [SIZEX SIZEY SIZEZ] [render_frame_bench options]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
rounds=${ROUNDS:-3}
size=(301 370 316)
if [ $# -ge 3 ] && [[ $1 =~ ^[0-9]+$ ]]; then size=("$1" "$2" "$3"); shift 3; fi

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
"$build/tools/make_demo_volume" --size "${size[@]}" "$folder/head.dat"
"$build/import/kestrane-import" "$folder/head.dat" "$folder/head.zarr" >/dev/null
results=$folder/results
for round in $(seq "$rounds"); do
  for kind in dat zarr; do
    echo "- round $round: head.$kind" >&2
    (cd "$here" && "$build/bench/render_frame_bench" --file "$folder/head.$kind" "$@") |
      sed -n "s/^RESULT /$kind /p" >>"$results"
  done
done

awk '
  function field(name,   i) { for (i = 2; i <= NF; ++i) if (index($i, name "=") == 1) return substr($i, length(name) + 2); return "" }
  {
    key = field("step") " " field("method")
    ms = field("ms") + 0
    if (!((key, $1) in best) || ms < best[key, $1]) best[key, $1] = ms
    if (!(key in seen)) { seen[key] = 1; order[++n] = key }
  }
  END {
    printf "%-9s %-16s %10s %10s %7s\n", "step", "method", ".dat ms", "store ms", "ratio"
    for (i = 1; i <= n; ++i) {
      key = order[i]; split(key, k, " ")
      d = best[key, "dat"]; s = best[key, "zarr"]
      # Outside the print statement: there a ">" would be read as an output redirection.
      ratio = 0
      if (d > 0) ratio = s / d
      printf "%-9s %-16s %10.2f %10.2f %7.3f\n", k[1], k[2], d, s, ratio
    }
  }' "$results"
