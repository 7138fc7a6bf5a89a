#!/usr/bin/env bash
# Installs, starts, upgrades and uninstalls the Windows installer under wine, silently, in a
# wine folder of its own, and checks that the desk's register and settings outlive both the
# upgrade and the uninstall. The program runs on the windows platform under Xvfb; its window
# is photographed into the build folder (korvel2-windows.png).
#   scripts/windows/installer-check.sh BUILD_DIR   (after the korvel2_installer target)
#   KORVEL_DISPLAY  the X display number to use (default 62)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:?usage: installer-check.sh BUILD_DIR}" && pwd)"
setup="$(ls "$build"/Korvel2-setup-*.exe | head -1)"
version="$(basename "$setup" .exe)"; version="${version#Korvel2-setup-}"
run="$here/wine-run.sh"
work="$(mktemp -d /tmp/korvel-installer.XXXXXX)"
export WINEPREFIX="$work/wine"
display=":${KORVEL_DISPLAY:-62}"
xvfb=""
cleanup() {
  wineserver -k 2>/dev/null || true
  [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "installer check: $*" >&2; exit 1; }

"$run" --boot
drive="$WINEPREFIX/drive_c"
program="$drive/Program Files/Korvel2"
data="$(ls -d "$drive"/users/*/AppData/Roaming | grep -v Public | head -1)/Korvel2"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvel2'
installed_version() {
  "$run" reg query "$uninstall_key" /v DisplayVersion /reg:64 2>/dev/null | tr -d '\r' |
    awk '/DisplayVersion/ {print $3}'
}
silently() { "$run" "$@"; wineserver -w; }

Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 50); do xdpyinfo -display "$display" >/dev/null 2>&1 && break; sleep 0.1; done
DISPLAY="$display" openbox >/dev/null 2>&1 &

# start_program SHOT: starts the installed program, waits for its folder and window, takes
# a picture of the screen and ends it.
start_program() {
  local started=$SECONDS
  DISPLAY="$display" "$run" "$program/korvel2.exe" >/dev/null 2>&1 &
  for _ in $(seq 120); do
    [ -s "$data/korvel2.ini" ] && [ -s "$data/korvel2.dat" ] &&
      DISPLAY="$display" xdotool search --name "Корвель" >/dev/null 2>&1 && break
    sleep 0.5
  done
  [ -s "$data/korvel2.dat" ] || fail "the program made no register in $data"
  if ! DISPLAY="$display" xdotool search --name "Корвель" >/dev/null 2>&1; then
    DISPLAY="$display" import -window root "$build/korvel2-windows-failed.png" || true
    fail "the program showed no window (the screen: $build/korvel2-windows-failed.png)"
  fi
  echo "== the program's window came up in $((SECONDS - started)) s"
  sleep 2
  DISPLAY="$display" import -window root "$1"
  wineserver -k
  wineserver -w
}

# An older version first, as a desk that upgrades has it: the same files under an older number.
older="$work/Korvel2-setup-2.00.exe"
makensis -V2 -INPUTCHARSET UTF8 -DVERSION=2.00 -DSTAGE="$build/packaging/windows/stage" \
  -DLISTS="$build/packaging/windows" -DICON="$build/packaging/windows/korvel2.ico" -DOUTFILE="$older" \
  "$here/../../packaging/windows/korvel2.nsi" >/dev/null
silently "$older" /S
[ -x "$program/korvel2.exe" ] || fail "nothing installed in $program"
[ "$(installed_version)" = 2.00 ] || fail "the older version is not registered"
start_program "$work/older.png"
before="$(cd "$data" && sha256sum korvel2.ini korvel2.dat)"

echo "== upgrading to $version"
silently "$setup" /S
[ "$(installed_version)" = "$version" ] || fail "the upgrade did not register $version"
[ "$(cd "$data" && sha256sum korvel2.ini korvel2.dat)" = "$before" ] || fail "the upgrade changed the register or the settings"
for f in korvel2.exe qt.conf Qt6Core.dll plugins/platforms/qwindows.dll plugins/sqldrivers/qsqlite.dll \
  translations/qtbase_ru.qm Documents/Getting.xltx help/index.html uninstall.exe; do
  [ -s "$program/$f" ] || fail "$f is not installed"
done
ls "$drive"/users/Public/Desktop/*.lnk >/dev/null 2>&1 || fail "no desktop shortcut"
ls "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Корвель 2/"*.lnk >/dev/null || fail "no Start menu shortcuts"
start_program "$build/korvel2-windows.png"
after_start="$(cd "$data" && sha256sum korvel2.ini)"

echo "== uninstalling"
touch "$program/desk-note.txt" # something of the desk's in the program's folder
silently "$program/uninstall.exe" /S
[ ! -e "$program/korvel2.exe" ] || fail "the uninstaller left the program"
[ -z "$(find "$program" -type f ! -name desk-note.txt)" ] || fail "the uninstaller left files: $(find "$program" -type f)"
[ -e "$program/desk-note.txt" ] || fail "the uninstaller removed a file it had not installed"
[ -z "$(installed_version)" ] || fail "the uninstaller left its registry entry"
[ ! -e "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Корвель 2" ] || fail "the Start menu folder is left"
[ -s "$data/korvel2.dat" ] && [ "$(cd "$data" && sha256sum korvel2.ini)" = "$after_start" ] ||
  fail "the uninstaller touched the register or the settings"
echo "== installed, started, upgraded and uninstalled; the register and settings kept ($(du -k "$setup" | cut -f1) KiB installer)"
