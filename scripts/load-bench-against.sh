#!/usr/bin/env bash
# Times the volume load of this build against an older one in the same run. Each round runs the
# older build's own load benchmark, then this build's with the older program started in turn
# with this one, so that a busy spell of a shared machine falls on both alike; the medians of
# the rounds follow. From the source tree, after building both:
#
#   scripts/load-bench-against.sh BASELINE_TREE BASELINE_BUILD [ROUNDS] [SIZE...]
#
# CPUS=0,1 in front pins both benchmarks (and the programs they start) to those cores.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 2 ]; then
  echo "usage: $0 BASELINE_TREE BASELINE_BUILD [ROUNDS] [SIZE...]" >&2
  exit 2
fi
baseline_tree=$(realpath "$1")
baseline_build=$(realpath "$2")
shift 2
rounds=3
if [ $# -gt 0 ]; then
  rounds=$1
  shift
fi
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(256 512)
build=$(realpath "${BUILD_DIR:-build}")
pin=()
[ -z "${CPUS:-}" ] || pin=(taskset -c "$CPUS")

log=$(mktemp)
trap 'rm -f "$log"' EXIT
for round in $(seq "$rounds"); do
  echo "=== round $round of $rounds: baseline build ($baseline_build)"
  # From its own tree, where it finds its own shaders.
  (cd "$baseline_tree" && "$OLDPWD/scripts/with-display.sh" "${pin[@]}" "$baseline_build/bench/volume_load_bench" "${sizes[@]}") |
    sed 's/^/baseline: /' | tee -a "$log"
  echo "=== round $round of $rounds: this build ($build)"
  scripts/with-display.sh "${pin[@]}" "$build/bench/volume_load_bench" --runs 1 \
    --baseline-program "$baseline_build/app/kestrane" "$baseline_tree" "${sizes[@]}" |
    sed 's/^/this: /' | tee -a "$log"
done

# The old benchmark prints rows "  <step>  <ms> ms  <ratio>x  <b> bytes/voxel" under a
# "<edge>^3" heading and its peak memory on a line of its own; this one prints RESULT lines.
# Both become "build size step ratio bytes ms"; the medians are those of the ratios.
echo "=== medians of $rounds rounds${CPUS:+ on cores $CPUS}"
awk '
  $1 == "baseline:" && $2 ~ /\^3$/ { size = $2; sub(/\^3$/, "", size) }
  $1 == "baseline:" && / ms +[0-9.]+x/ {
    step = ""
    for (i = 2; i <= NF && $i !~ /^[0-9.]+$/; ++i) step = step (step == "" ? "" : "_") $i
    ratio = $(i + 2); sub(/x$/, "", ratio)
    bytes = (NF >= i + 3 && $(i + 4) == "bytes/voxel") ? $(i + 3) : "-"
    print "baseline-build", size, step, ratio, bytes, $i
  }
  $1 == "baseline:" && /peak memory of loadDataSet/ { print "baseline-build", size, "peak_memory_of_loadDataSet", "-", $6, "-" }
  $2 == "RESULT" {
    delete f
    for (i = 3; i <= NF; ++i) { split($i, kv, "="); f[kv[1]] = kv[2] }
    print "this-build", f["size"], f["step"], f["ratio"], ("bytes_per_voxel" in f) ? f["bytes_per_voxel"] : "-",
      ("ms" in f) ? f["ms"] : "-"
  }
' "$log" | sort -k1,1 -k2,2n -k3,3 -k4,4g | awk '
  function flush() {
    if (n == 0) return
    m = int((n + 1) / 2)
    printf "%-15s %4s  %-34s ratio %6.2f  bytes/voxel %5s  ms %8s  (%d rounds)\n", key[1], key[2], key[3], r[m], b[m], t[m], n
  }
  { k = $1 " " $2 " " $3 }
  k != last { flush(); n = 0; last = k; split(k, key, " ") }
  { r[++n] = $4; b[n] = $5; t[n] = $6 }
  END { flush() }
'
