#!/usr/bin/env bash
# kestrane-render --distributed on N ranks over the same cores: each rank pinned to its cores
# (--bind-to core, LP_NUM_THREADS = CORES / N), one picture per method; per N and method the
# time to draw (the slowest rank), to composite (rank 0), the whole run and the largest
# resident memory of a rank. Run from the build tree:
#   ../bench/distributed_frames.sh VOLUME [--size WxH] [--ranks "1 2 4 8"] [--cores C]
#       [--methods "compositing mip"] [-- OPTIONS FOR kestrane-render]
# One line each: RESULT ranks=<n> method=<m> draw_ms=<t> composite_ms=<t> composite_each_ms=<t>
#   run_ms=<t> rank_peak_mb=<m> (composite_each_ms: one frame's composite; a picture composites
#   each of its still frames)
set -euo pipefail
volume=$1; shift
size=1920x1080 ranks="1 2 4 8" cores=$(nproc) methods="compositing mip"
while [ $# -gt 0 ]; do
  case $1 in
    --size) size=$2; shift 2;;
    --ranks) ranks=$2; shift 2;;
    --cores) cores=$2; shift 2;;
    --methods) methods=$2; shift 2;;
    --) shift; break;;
    *) echo "unknown option $1" >&2; exit 1;;
  esac
done
. "$(dirname "$0")/distributed_common.sh"
for n in $ranks; do
  for method in $methods; do
    threads=$(( cores / n > 0 ? cores / n : 1 ))
    start=$(date +%s%N)
    env -u DISPLAY mpirun "${root[@]}" --oversubscribe --bind-to core --map-by slot:PE=$threads -np "$n" \
      -x LP_NUM_THREADS=$threads /usr/bin/time -f "PEAK_KB %M" offscreen/kestrane-render --distributed \
      "$volume" "$log/picture.png" --size "$size" --method "$method" "$@" > "$log/out" 2> "$log/err" ||
      { cat "$log/err" >&2; exit 1; }
    end=$(date +%s%N)
    draw=$(sed -n 's/^- Drawn in \([0-9]*\) ms.*/\1/p' "$log/out" | tail -1)
    composite=$(sed -n 's/.*composited in \([0-9]*\) ms.*/\1/p' "$log/out" | tail -1)
    each=$(sed -n 's/.*frames, \([0-9]*\) ms each.*/\1/p' "$log/out" | tail -1)
    if [ "$n" = 1 ]; then
      # One process says nothing of its drawing: the run less one of a picture of 16 x 16.
      small=$(date +%s%N)
      env -u DISPLAY LP_NUM_THREADS=$threads taskset -c 0-$(( threads - 1 )) offscreen/kestrane-render \
        "$volume" "$log/picture.png" --size 16x16 --method "$method" "$@" > /dev/null 2> "$log/err.small" ||
        { cat "$log/err.small" >&2; exit 1; }
      draw=$(( (end - start - $(date +%s%N) + small) / 1000000 )) composite=0 each=0
    fi
    peak=$(sed -n 's/^PEAK_KB //p' "$log/err" | sort -n | tail -1)
    printf 'RESULT ranks=%s method=%s draw_ms=%s composite_ms=%s composite_each_ms=%s run_ms=%d rank_peak_mb=%d\n' \
      "$n" "$method" "$draw" "$composite" "$each" $(( (end - start) / 1000000 )) $(( peak / 1024 ))
  done
done
