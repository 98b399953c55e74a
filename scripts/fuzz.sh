#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang (ASan + UBSan) and runs them in parallel,
# seeded from fuzz/corpus/<kind>/; prints each target's run count and findings at the end.
# Every target runs in libFuzzer's fork mode and keeps going past a crash, an abort (a library's
# assertion), an out-of-memory or a timeout: each finding is saved and the run goes on.
# The *_structure targets read the same inputs as the *_reader ones with a mutator that knows
# the format (NIfTI header fields, NRRD lines, DICOM element lengths, VRs, order and transfer
# syntaxes). Not part of the build or of CI; needs clang and libclang-rt-14-dev, which
# scripts/install-deps.sh leaves out for that reason.
#   scripts/fuzz.sh [xml_parse|load_options|dat_reader|ini_reader|nifti_reader|nrrd_reader|dicom_reader|
#                    zarr_store|color_table|nifti_structure|nrrd_structure|dicom_structure ...] [-- extra libFuzzer flags]
# Environment: FUZZ_SECONDS (default 300 per target), FUZZ_RUNS (stop each target after this
# many runs instead; 0 for no limit), FUZZ_JOBS (worker processes per target, default 1),
# FUZZ_BUILD_DIR (default build-fuzz). Logs go to $FUZZ_BUILD_DIR/logs/<target>.log,
# findings to $FUZZ_BUILD_DIR/<target>-crash-* (and -oom-*, -timeout-*).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-300}
runs=${FUZZ_RUNS:-0}
jobs=${FUZZ_JOBS:-1}

targets=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do targets+=("$1"); shift; done
[ "${1:-}" = "--" ] && shift
[ ${#targets[@]} -eq 0 ] && targets=(xml_parse load_options dat_reader ini_reader nifti_reader nrrd_reader dicom_reader
                                     zarr_store color_table nifti_structure nrrd_structure dicom_structure)

cmake -S "$root/fuzz" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"${FUZZ_BUILD_JOBS:-4}" --target "${targets[@]/%/_fuzzer}"
mkdir -p "$build/logs"

seeds_of() {
  case "$1" in
    xml_parse | load_options) echo "$root/fuzz/corpus/options" ;;
    dat_reader) echo "$root/fuzz/corpus/dat" ;;
    ini_reader) echo "$root/fuzz/corpus/ini" ;;
    zarr_store) echo "$root/fuzz/corpus/zarr" ;;
    color_table) echo "$root/fuzz/corpus/color_table" ;;
    nifti_* | nrrd_* | dicom_*) echo "$root/fuzz/corpus/${1%%_*}" ;;
  esac
}

run_target() {
  local target=$1; shift
  local corpus="$build/corpus-$target"
  mkdir -p "$corpus"
  local flags=(-max_total_time="$seconds" -max_len=16384 -timeout=10 -print_final_stats=1
               -artifact_prefix="$build/$target-" -fork="$jobs" -ignore_crashes=1 -ignore_ooms=1
               -ignore_timeouts=1)
  [ "$runs" != 0 ] && flags+=(-runs="$runs")
  case "$target" in
    load_options)
      # Mesa and GLUT keep allocations for the process's life; stdout carries the light's
      # direction line of every load. The shaders are read from the source root.
      (cd "$root" && ASAN_OPTIONS=detect_leaks=0 scripts/with-display.sh \
         "$build/${target}_fuzzer" "${flags[@]}" -close_fd_mask=1 "$@" "$corpus" "$(seeds_of "$target")") ;;
    dat_reader | nifti_* | nrrd_* | dicom_*)
      # Every load prints its progress and every refusal its reason; GDCM keeps its
      # dictionaries for the process's life.
      ASAN_OPTIONS=detect_leaks=0 "$build/${target}_fuzzer" "${flags[@]}" -close_fd_mask=3 "$@" "$corpus" "$(seeds_of "$target")" ;;
    *)
      "$build/${target}_fuzzer" "${flags[@]}" "$@" "$corpus" "$(seeds_of "$target")" ;;
  esac
}

pids=()
for target in "${targets[@]}"; do
  run_target "$target" "$@" >"$build/logs/$target.log" 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  wait "${pids[$i]}" || status=1
done
# Fork mode reports its runs as "#N: cov: ..." lines; the last one is the total.
for target in "${targets[@]}"; do
  count=$(grep -ao '^#[0-9]*: cov' "$build/logs/$target.log" | tail -1 | tr -dc '0-9' || true)
  findings=$(find "$build" -maxdepth 1 -name "$target-*" | wc -l)
  echo "$target: ${count:-?} runs, $findings findings ($build/logs/$target.log)"
done
exit $status
