#!/usr/bin/env bash
# Installs the dependencies, builds everything and runs every test offscreen.
# Data tests also run on PostgreSQL when KORVEL_TEST_PG names a server.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh" --test
"$here/scripts/build.sh"
cd "${KORVEL_BUILD_DIR:-$here/build}"
# The desk's locale (each test names its own; this covers the rest).
export LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8
QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)"
