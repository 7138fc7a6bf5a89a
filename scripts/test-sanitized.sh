#!/usr/bin/env bash
# Builds the tests of the logic libraries (core, data, register, documents, tools, access,
# reference) and the corpus replays with AddressSanitizer and UndefinedBehaviorSanitizer
# into ./build-asan (or $KORVEL_ASAN_BUILD_DIR) and runs them offscreen; the first finding
# fails the run. The window tests of app/, settings/ and reports/ are left to the normal run.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${KORVEL_ASAN_BUILD_DIR:-$here/build-asan}"
"$here/scripts/install-deps.sh" --test
if [ -z "${KORVEL_TEST_PG:-}" ]; then
  # One already running (another checkout's) is used and left running.
  "$here/scripts/pg-throwaway.sh" status || trap '"$here/scripts/pg-throwaway.sh" stop' EXIT
  KORVEL_TEST_PG="$("$here/scripts/pg-throwaway.sh" start)"
  export KORVEL_TEST_PG
fi
cd "$here"
mapfile -t tests < <(grep -rho 'korvel_add_test([a-z_0-9]*' tests/{core,data,register,documents,tools,access,reference} |
  cut -d'(' -f2 | sort -u)
for corpus in fuzz/corpus/*/; do tests+=("fuzz_replay_$(basename "$corpus")"); done
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEL_SANITIZE=ON \
  -DKORVEL_BUILD_BENCH=OFF "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target "${tests[@]}"
pattern="^($(IFS='|'; echo "${tests[*]}"))\$"
cd "$build"
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)" -R "$pattern"
