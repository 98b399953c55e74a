#!/usr/bin/env bash
# The figures of a store past memory: make_demo_volume --sparse writes it (default 4096 x 4096 x
# 2048 uint16, 64 GiB of voxels, under 1 GB on disk), the viewer is timed from its start to its
# first frame and first ray-cast frame (bench/volume_load_bench --file), and the slice view's
# full-resolution reads of each direction are timed (bench/store_slice_bench), each with its
# peak resident memory; HOSTMEMORY (MB) is given to both as -hostmemory. The store is written
# in FOLDER (default a new folder under /tmp) and deleted afterwards; STORE=PATH times that
# store instead, and keeps it. Needs a display; from the source tree:
#
#   scripts/with-display.sh bench/large_store.sh [SIZEX SIZEY SIZEZ]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$here/build}
size=(4096 4096 2048)
if [ $# -ge 3 ]; then size=("$1" "$2" "$3"); fi
folder=$(mktemp -d "${FOLDER:-/tmp}/kestrane-large-store.XXXXXX")
trap 'rm -rf "$folder"' EXIT
store=$folder/huge.zarr
memory=()
if [ -n "${HOSTMEMORY:-}" ]; then memory=(--hostmemory "$HOSTMEMORY"); fi

if [ -n "${STORE:-}" ]; then
  store=$STORE
else
  start=$(date +%s.%N)
  "$build/tools/make_demo_volume" --sparse "${size[@]}" "$store"
  awk -v a="$start" -v b="$(date +%s.%N)" -v mb="$(du -sm "$store" | cut -f1)" \
    'BEGIN { printf "RESULT step=write s=%.1f disk_mb=%d\n", b - a, mb }'
fi
(cd "$build" && bench/volume_load_bench --file "$store" --runs "${RUNS:-3}" "${memory[@]}") | grep '^RESULT'
"$build/bench/store_slice_bench" "$store" --runs "${RUNS:-3}" "${memory[@]}" | grep '^RESULT'
