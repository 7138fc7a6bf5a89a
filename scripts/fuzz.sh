#!/usr/bin/env bash
# Builds the libFuzzer programs with clang into ./build-fuzz (or $KORVEL_FUZZ_BUILD_DIR) and
# runs each for a chosen time, one after the other:
#   scripts/fuzz.sh [SECONDS] [calculator|macros|workbook ...]
# Each starts from its corpus in fuzz/corpus/<name>; new inputs go to a working copy in the
# build folder, crashes to build-fuzz/findings/<name>/. Copy a fixed finding into
# fuzz/corpus/<name> so that ctest replays it in every build.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${KORVEL_FUZZ_BUILD_DIR:-$here/build-fuzz}"
seconds="${1:-600}"
shift || true
fuzzers=("$@")
[ ${#fuzzers[@]} -gt 0 ] || fuzzers=(calculator macros workbook photos)

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DKORVEL_FUZZ=ON -DKORVEL_BUILD_TESTS=OFF -DKORVEL_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target "${fuzzers[@]/#/fuzz_}"

for name in "${fuzzers[@]}"; do
  work="$build/corpus/$name"
  findings="$build/findings/$name"
  mkdir -p "$work" "$findings"
  echo "== fuzz_$name for $seconds s"
  case "$name" in
    calculator) max_len=4096 ;; # the long seeds are replayed whole by ctest
    workbook) max_len=262144 ;;
    *) max_len=65536 ;;
  esac
  # A finding stops that fuzzer and is reported; the next one still runs.
  ASAN_OPTIONS="detect_leaks=1" LSAN_OPTIONS="suppressions=$here/tests/sanitizers/lsan.supp" \
    "$build/bin/fuzz_$name" "$work" "$here/fuzz/corpus/$name" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$max_len" \
    -artifact_prefix="$findings/" -print_final_stats=1 >"$build/fuzz_$name.log" 2>&1 ||
    echo "fuzz_$name stopped with a finding: see $findings and $build/fuzz_$name.log"
  grep -E "^(stat::|#[0-9]+ +DONE|==[0-9]+==ERROR|SUMMARY)" "$build/fuzz_$name.log" || true
done
