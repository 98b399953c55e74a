#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (ASan + UBSan) and runs them, seeded from
# fuzz/corpus/. Not part of the build or of CI.
#   scripts/fuzz.sh [xml_parse|load_options ...] [-- extra libFuzzer flags]
# Environment: FUZZ_SECONDS (default 300 per target), FUZZ_BUILD_DIR (default build-fuzz).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-300}

targets=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do targets+=("$1"); shift; done
[ "${1:-}" = "--" ] && shift
[ ${#targets[@]} -eq 0 ] && targets=(xml_parse load_options)

cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]/%/_fuzzer}"

for target in "${targets[@]}"; do
  corpus="$build/corpus-$target"
  mkdir -p "$corpus"
  flags=(-max_total_time="$seconds" -max_len=16384 -timeout=10 -print_final_stats=1
         -artifact_prefix="$build/$target-")
  if [ "$target" = load_options ]; then
    # Mesa and GLUT keep allocations for the process's life; stdout carries the light's
    # direction line of every load. The shaders are read from the source root.
    (cd "$root" && ASAN_OPTIONS=detect_leaks=0 scripts/with-display.sh \
       "$build/${target}_fuzzer" "${flags[@]}" -close_fd_mask=1 "$@" "$corpus" "$root/fuzz/corpus")
  else
    "$build/${target}_fuzzer" "${flags[@]}" "$@" "$corpus" "$root/fuzz/corpus"
  fi
done
