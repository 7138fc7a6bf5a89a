#!/usr/bin/env bash
# The Windows build in one command: the MinGW prefix (toolchain.sh), the cross build into
# build-win/ (or $KORVEL_WINDOWS_BUILD_DIR) and the installer build-win/Korvel2-setup-<version>.exe.
#   build.sh          build and make the installer
#   build.sh --test   also run the tests under wine (the data tests also on a throw-away
#                     PostgreSQL on 127.0.0.1, unless KORVEL_TEST_PG names a server) and
#                     install, start, upgrade and uninstall the installer under wine
# Needs the packages of install-deps.sh --windows (with --test also those of --test).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
src="$(cd "$here/../.." && pwd)"
build="${KORVEL_WINDOWS_BUILD_DIR:-$src/build-win}"
test=0
for option in "$@"; do
  case "$option" in
    --test) test=1 ;;
    *) echo "build.sh: unknown option $option" >&2; exit 2 ;;
  esac
done
if [ "$test" = 1 ]; then
  bash "$src/scripts/install-deps.sh" --windows --test
else
  bash "$src/scripts/install-deps.sh" --windows
fi
prefix="$(bash "$here/toolchain.sh")"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# windows.cmake is the one place where the Windows build turns parts off.
cmake -S "$src" -B "$build" -G Ninja -C "$here/windows.cmake" \
  -DCMAKE_TOOLCHAIN_FILE="$prefix/qt6/lib/cmake/Qt6/qt.toolchain.cmake" -DCMAKE_PREFIX_PATH="$prefix/deps" \
  "${launcher[@]}" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
cmake --build "$build" --target korvel2_installer
setup="$(ls "$build"/Korvel2-setup-*.exe)"
echo "== $(basename "$setup"): $(du -k "$setup" | cut -f1) KiB"
[ "$test" = 1 ] || exit 0

export KORVEL_MINGW_PREFIX="$prefix"
export WINEPREFIX="${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/korvel-windows/wine}"
# One wine server for the whole run, a child of this script: without it every test waits for
# wine's start and end, and its CPU time counts as this run's.
mkdir -p "$WINEPREFIX"
wineserver -f -p &
wineserver_pid=$!
sleep 1 # its socket, before a wine program would start a server of its own
"$here/wine-run.sh" --boot
server_started=""
if [ -z "${KORVEL_TEST_PG:-}" ]; then
  export KORVEL_PG_DIR="${KORVEL_PG_DIR:-/tmp/korvel-pg-windows}" KORVEL_PG_PORT="${KORVEL_PG_PORT:-5433}" KORVEL_PG_TCP=1
  KORVEL_TEST_PG="$(bash "$src/scripts/pg-throwaway.sh" start)"
  export KORVEL_TEST_PG
  server_started=1
fi
finish() {
  wineserver -k 2>/dev/null || true
  wait "$wineserver_pid" 2>/dev/null || true
  [ -z "$server_started" ] || bash "$src/scripts/pg-throwaway.sh" stop
}
trap finish EXIT
list="$here/tests-left-out.txt"
left_out="$(awk '!/^#/ && NF {printf "%s%s", sep, $1; sep="|"}' "$list")"
sqlite_only="$(awk '!/^#/ && $2 == "sqlite" {printf "%s%s", sep, $1; sep="|"}' "$list")"
echo "== tests under wine, also on the server (left out: scripts/windows/tests-left-out.txt)"
(cd "$build" && ctest --parallel "$(nproc)" --output-on-failure -E "^($left_out)(_c)?\$")
echo "== tests under wine on SQLite only: ${sqlite_only//|/ }"
(cd "$build" && env -u KORVEL_TEST_PG ctest --parallel "$(nproc)" --output-on-failure -R "^($sqlite_only)(_c)?\$")
bash "$here/installer-check.sh" "$build"
