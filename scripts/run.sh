#!/usr/bin/env bash
# Installs the dependencies, builds the program and starts it.
#   run.sh          an empty register in build/program (made on first start)
#   run.sh --demo   a copy of a sample register with several years of orders
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh"
"$here/scripts/build.sh"
# The program speaks Russian; without a locale of its own the desktop would show English dates.
case "${LANG:-}" in ""|C|C.*|POSIX) export LANG=ru_RU.UTF-8 ;; esac
exec "${KORVEL_BUILD_DIR:-$here/build}/program/korvel2" "$@"
