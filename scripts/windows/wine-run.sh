#!/usr/bin/env bash
# Runs a Windows program of the cross build under wine: the emulator ctest and the build's
# own steps call (CMAKE_CROSSCOMPILING_EMULATOR), so wine's traps are handled in one place.
#   KORVEL_MINGW_PREFIX  the MinGW prefix (default /opt/korvel-mingw): its DLLs are found there
#   WINEPREFIX           wine's own folder (default: ~/.cache/korvel-windows/wine)
set -euo pipefail
prefix="${KORVEL_MINGW_PREFIX:-/opt/korvel-mingw}"
export WINEPREFIX="${WINEPREFIX:-${XDG_CACHE_HOME:-$HOME/.cache}/korvel-windows/wine}"
mkdir -p "$(dirname "$WINEPREFIX")" # wine makes its folder, but not the folders above it
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono or Gecko prompts, and no menu entries made on the host for the installed shortcuts.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
# Wine hands a program the QT_* variables only under the names WINEQT_*.
while IFS='=' read -r name _; do
  case "$name" in QT_*) export "WINE$name=${!name}" ;; esac
done < <(env)
# QtTest and qDebug write to the debugger channel unless told otherwise.
export WINEQT_FORCE_STDERR_LOGGING=1
# Offscreen has no font database of its own on Windows: it reads the files of this folder.
fonts="${KORVEL_WINE_FONTS:-}"
[ -z "$fonts" ] || export WINEQT_QPA_FONTDIR="$fonts"
# The prefix's DLLs, by their names on wine's Z: drive (which is /).
windows_prefix="Z:${prefix//\//\\}"
export WINEPATH="$windows_prefix\\qt6\\bin;$windows_prefix\\deps\\bin${WINEPATH:+;$WINEPATH}"
# --boot: makes (or brings up to date) wine's folder before the first program runs, so that
# tests started side by side do not each make it, and each does not wait for its start-up.
if [ "${1:-}" = --boot ]; then
  mkdir -p "$WINEPREFIX"
  /usr/lib/wine/wine64 wineboot -u >/dev/null 2>&1
  exit 0
fi
exec /usr/lib/wine/wine64 "$@"
