#!/usr/bin/env bash
# Builds the tests that do not carry ctest's label gui (the logic libraries' tests and the
# corpus replays) with clang, AddressSanitizer, UndefinedBehaviorSanitizer and -Werror into
# ./build-asan (or $KORVEL_ASAN_BUILD_DIR) and runs them offscreen; the first finding fails
# the run. The window tests (label gui) are left to the normal run.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${KORVEL_ASAN_BUILD_DIR:-$here/build-asan}"
"$here/scripts/install-deps.sh" --test --sanitize
if [ -z "${KORVEL_TEST_PG:-}" ]; then
  # One already running (another checkout's) is used and left running.
  "$here/scripts/pg-throwaway.sh" status || trap '"$here/scripts/pg-throwaway.sh" stop' EXIT
  KORVEL_TEST_PG="$("$here/scripts/pg-throwaway.sh" start)"
  export KORVEL_TEST_PG
fi
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DKORVEL_SANITIZE=ON -DKORVEL_WERROR=ON -DKORVEL_BUILD_BENCH=OFF "${launcher[@]}" "$@" >/dev/null
cd "$build"
# The programs of the chosen tests: each test is named after its program, but for the _c and
# _upgraded second runs (ctest shows a test's command only once it is built).
selection=(--label-exclude gui)
mapfile -t targets < <(ctest -N "${selection[@]}" | sed -n 's/^ *Test *#[0-9]*: \(.*\)$/\1/p' |
  sed -E 's/_(c|upgraded)$//' | sort -u)
[ "${#targets[@]}" -gt 0 ] || { echo "test-sanitized.sh: ctest names no tests" >&2; exit 1; }
cmake --build "$build" --parallel "${KORVEL_JOBS:-$(nproc)}" --target "${targets[@]}"
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "${KORVEL_JOBS:-$(nproc)}" "${selection[@]}"
