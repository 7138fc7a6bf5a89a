#!/usr/bin/env bash
# Configures and builds into ./build (or $KORVEL_BUILD_DIR).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${KORVEL_BUILD_DIR:-$here/build}"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
# KORVEL_BUILD_TARGETS: only these (the program alone, say), else everything.
read -r -a targets <<<"${KORVEL_BUILD_TARGETS:-all}"
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"
