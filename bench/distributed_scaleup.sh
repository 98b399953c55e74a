#!/usr/bin/env bash
# The estimate for N machines: one process draws a single part of N of the volume alone, as
# a rank of N would (KESTRANE_RENDER_PART=P/N; parts 0, N/2 and N - 1, the slowest kept), on
# THREADS cores (LP_NUM_THREADS), and distributed_composite_bench measures one frame's
# composite on N ranks of this machine (pictures covering --cover of the view's sides, 0.6 by
# default, as a volume does), up to --composite-ranks (16) ranks; larger N take the largest
# measured (a Radix-k composite's bytes a rank do not grow with N). One part of one is the
# whole volume: distributed_frames.sh times it (ranks=1). Run from the build tree:
#   ../bench/distributed_scaleup.sh VOLUME [--size WxH] [--parts "2 4 8 16 32 60"] [--threads T]
#       [--methods "compositing mip"] [--cover F] [--composite-ranks R] [-- OPTIONS FOR kestrane-render]
# One line per N and method:
#   RESULT parts=<n> method=<m> part_draw_ms=<t> frames=<k> composite_frame_ms=<t> composite_ranks=<r>
#     estimate_ms=<part_draw_ms + k * composite_frame_ms>
set -euo pipefail
volume=$1; shift
size=1920x1080 parts="2 4 8 16 32 60" threads=1 methods="compositing mip" cover=0.6 compositeRanks=16
while [ $# -gt 0 ]; do
  case $1 in
    --size) size=$2; shift 2;;
    --parts) parts=$2; shift 2;;
    --threads) threads=$2; shift 2;;
    --methods) methods=$2; shift 2;;
    --cover) cover=$2; shift 2;;
    --composite-ranks) compositeRanks=$2; shift 2;;
    --) shift; break;;
    *) echo "unknown option $1" >&2; exit 1;;
  esac
done
. "$(dirname "$0")/distributed_common.sh"
declare -A blend grey
measured=0
for n in $(for n in $parts; do echo $(( n < compositeRanks ? n : compositeRanks )); done | sort -nu); do
  line=$(mpirun "${root[@]}" --oversubscribe -np "$n" bench/distributed_composite_bench --size "$size" --cover "$cover")
  blend[$n]=$(sed -n 's/.*blend_ms=\([0-9.]*\).*/\1/p' <<< "$line")
  grey[$n]=$(sed -n 's/.*grey_ms=\([0-9.]*\).*/\1/p' <<< "$line")
  measured=$n
done
for n in $parts; do
  r=$n
  [ -z "${blend[$n]:-}" ] && r=$measured
  for method in $methods; do
    slowest=0 frames=0
    for part in $(printf '%s\n' 0 $(( n / 2 )) $(( n - 1 )) | sort -un); do
      env -u DISPLAY KESTRANE_RENDER_PART="$part/$n" LP_NUM_THREADS="$threads" offscreen/kestrane-render --distributed \
        "$volume" "$log/picture.png" --size "$size" --method "$method" "$@" > "$log/out" 2> "$log/err" ||
        { cat "$log/err" >&2; exit 1; }
      draw=$(sed -n 's/^- Drawn in \([0-9]*\) ms.*/\1/p' "$log/out" | tail -1)
      if [ "$draw" -gt "$slowest" ]; then
        slowest=$draw
        frames=$(sed -n 's/.*composited in [0-9]* ms (\([0-9]*\) frames.*/\1/p' "$log/out" | tail -1)
      fi
    done
    [ "$method" = mip ] && each=${grey[$r]} || each=${blend[$r]}
    printf 'RESULT parts=%s method=%s part_draw_ms=%s frames=%s composite_frame_ms=%s composite_ranks=%s estimate_ms=%.0f\n' \
      "$n" "$method" "$slowest" "$frames" "$each" "$r" "$(awk "BEGIN { print $slowest + $frames * $each }")"
  done
done
