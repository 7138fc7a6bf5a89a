#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test offscreen. Data tests
# also run on PostgreSQL: the server KORVEL_TEST_PG names, else a throw-away one started here.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh" --test
"$here/scripts/build.sh"
# The server tests need a server: without one named, a throw-away one of our own.
if [ -z "${KORVEL_TEST_PG:-}" ]; then
  # One already running (another checkout's) is used and left running.
  "$here/scripts/pg-throwaway.sh" status || trap '"$here/scripts/pg-throwaway.sh" stop' EXIT
  KORVEL_TEST_PG="$("$here/scripts/pg-throwaway.sh" start)"
  export KORVEL_TEST_PG
fi
cd "${KORVEL_BUILD_DIR:-$here/build}"
# The desk's locale (each test names its own; this covers the rest).
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)"
