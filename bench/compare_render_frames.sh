#!/usr/bin/env bash
# Times the ray caster of a baseline commit and of this tree in one run and prints, per volume,
# step and method, both medians and the ratio (this tree / baseline).
#
#   bench/compare_render_frames.sh BASELINE_COMMIT [render_frame_bench options]
#
# The baseline commit is exported (git archive, no checkout or worktree is touched) to
# build-baseline-<commit>/source and built in build-baseline-<commit>/build, with this tree's
# bench/render_frame_bench.cpp in place of its own, so that both programs run the same
# workload; a baseline from before the folders took their present floors does not build with
# it, and is built with its own benchmark source then (the same workload, said on stderr). They take turns, ROUNDS times each (default 2), and the smaller median of each is
# kept. Builds use JOBS jobs (default 4). Needs a display (scripts/with-display.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$here" rev-parse --short "$1")
shift
build=${BUILD_DIR:-$here/build}
rounds=${ROUNDS:-2}
jobs=${JOBS:-4}

baselineRoot=$here/build-baseline-$commit
baseline=$baselineRoot/source
baselineBuild=$baselineRoot/build
if [ ! -d "$baseline" ]; then
  mkdir -p "$baseline"
  git -C "$here" archive "$commit" | tar -x -C "$baseline"
fi
own=$baselineRoot/render_frame_bench.own.cpp
[ -f "$own" ] || cp "$baseline/bench/render_frame_bench.cpp" "$own"
cp "$here/bench/render_frame_bench.cpp" "$baseline/bench/render_frame_bench.cpp"
cmake -S "$baseline" -B "$baselineBuild" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if ! cmake --build "$baselineBuild" --target render_frame_bench -j"$jobs" >/dev/null 2>&1; then
  echo "- the baseline does not build with this benchmark source: using its own" >&2
  cp "$own" "$baseline/bench/render_frame_bench.cpp"
  cmake --build "$baselineBuild" --target render_frame_bench -j"$jobs" >/dev/null
fi
cmake --build "$build" --target render_frame_bench -j"$jobs" >/dev/null

results=$(mktemp)
trap 'rm -f "$results"' EXIT
for round in $(seq "$rounds"); do
  echo "- round $round: baseline $commit" >&2
  (cd "$baseline" && "$baselineBuild/bench/render_frame_bench" "$@") | sed -n 's/^RESULT /baseline /p' >>"$results"
  echo "- round $round: this tree" >&2
  (cd "$here" && "$build/bench/render_frame_bench" "$@") | tee /dev/stderr | sed -n 's/^RESULT /current /p' >>"$results"
done

awk -v commit="$commit" '
  function field(name,   i) { for (i = 2; i <= NF; ++i) if (index($i, name "=") == 1) return substr($i, length(name) + 2); return "" }
  {
    key = field("volume") " " field("step") " " field("method")
    ms = field("ms") + 0
    if (!((key, $1) in best) || ms < best[key, $1]) best[key, $1] = ms
    if (!(key in seen)) { seen[key] = 1; order[++n] = key }
  }
  END {
    printf "%-9s %-9s %-16s %12s %10s %7s\n", "volume", "step", "method", "baseline ms", "ms", "ratio"
    for (i = 1; i <= n; ++i) {
      key = order[i]; split(key, k, " ")
      b = best[key, "baseline"]; c = best[key, "current"]
      # Worked out outside the print statements: there a ">" is easily read as an output
      # redirection (to a file named "0").
      ratio = 0
      if (b > 0) ratio = c / b
      printf "%-9s %-9s %-16s %12.1f %10.1f %7.2f\n", k[1], k[2], k[3], b, c, ratio
      printf "RATIO method=%s volume=%s step=%s baseline=%s baseline_ms=%.2f ms=%.2f ratio=%.3f\n", k[3], k[1], k[2], commit, b, c, ratio
    }
  }' "$results"
