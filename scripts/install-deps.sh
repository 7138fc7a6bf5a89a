#!/usr/bin/env bash
# Installs what building and running the program needs on a bare Debian 12.
#   install-deps.sh           build and run
#   install-deps.sh --test    also what the tests use: the PostgreSQL server for the
#                             throw-away cluster, LibreOffice, the outside reader of
#                             the generated documents, poppler-utils to read both
#                             LibreOffice's and our own PDF of them, and zbarimg, which
#                             reads the barcodes back from their pages; an SMTP server
#                             (aiosmtpd) with a certificate made by openssl, and socat
#                             for the scripted GSM modem; cupsd and its client, for the
#                             counter printers' print-queue test
#   install-deps.sh --sanitize also clang and its sanitizer runtime, which build the sanitized tests
#   install-deps.sh --check   also clang-format and clang-tidy, which check the sources
#   install-deps.sh --package also the tools that build and check the Debian package
#   install-deps.sh --windows also the MinGW cross compiler, NSIS and ImageMagick (the installer
#                             and its icon), zstd (the prebuilt prefix) and, for --test with it,
#                             wine, Xvfb, openbox, xdotool and x11-utils (the tests under wine
#                             and the installed program's start)
#   install-deps.sh --windows-prefix also what building the MinGW prefix from Debian's sources
#                             needs (scripts/windows/build-prefix.sh)
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev # Qt Charts' CMake package needs Qt OpenGL
  qt6-charts-dev qt6-svg-dev qt6-serialport-dev
  libqt6sql6-sqlite libqt6sql6-psql qt6-qpa-plugins libqt6svg6
  qt6-image-formats-plugins # WebP photos of a device (and the TIFF the photo tests refuse)
  qt6-multimedia-dev # the camera for photos of a device
  libsqlite3-dev libzip-dev zlib1g-dev libpugixml-dev libsodium-dev
  libzint-dev # the receipt number's barcode on the receipts
  libpq-dev # whether a server connection still stands
  libphonenumber-dev libcurl4-openssl-dev # clients' mobile numbers checked; e-mail to clients
  libbenchmark-dev libxlsxwriter-dev # the benchmarks; the export is timed beside libxlsxwriter
  xdg-utils
  qt6-translations-l10n # Qt's own dialogs (file choosers, print preview) in Russian
  postgresql-client # pg_dump and pg_restore: copies of a register on a server
  # Cyrillic for the window; metric twins of the templates' Arial and Calibri for documents
  fonts-dejavu-core fonts-liberation2 fonts-crosextra-carlito
)
for option in "$@"; do
  case "$option" in
    --test) packages+=(postgresql-15 libreoffice-calc-nogui poppler-utils zbar-tools locales
                       python3-aiosmtpd openssl socat # the SMTP server and the GSM modem of the tests
                       cups-daemon cups-client) ;;    # the counter printers' print queue
    --sanitize) packages+=(clang libclang-rt-14-dev) ;; # the sanitizers' runtime is a package of its own
    --check) packages+=(clang-format clang-tidy) ;;
    --package) packages+=(dpkg-dev file lintian appstream) ;;
    --windows) packages+=(g++-mingw-w64-x86-64-posix nsis imagemagick zstd) ;;
    --windows-prefix) packages+=(g++-mingw-w64-x86-64-posix zstd dpkg-dev debian-archive-keyring tcl bison flex perl
                                 python3 qt6-l10n-tools) ;;
    *) echo "install-deps.sh: unknown option $option" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Installing needs root: as root directly, else through sudo, which must exist and keeps no
# environment of ours unless told (tzdata and the like would stop to ask).
as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    env DEBIAN_FRONTEND=noninteractive "$@"
  elif command -v sudo >/dev/null; then
    sudo env DEBIAN_FRONTEND=noninteractive "$@"
  else
    echo "install-deps.sh: these packages must be installed, which needs root or sudo:" >&2
    echo "  ${missing[*]}" >&2
    echo "Run this script as root, or install sudo and allow this user to use it." >&2
    exit 1
  fi
}
if [[ " $* " == *" --windows "* ]] && [[ " $* " == *" --test "* ]]; then
  packages+=(wine wine64 xvfb openbox xdotool x11-utils)
  missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
fi
if [ "${#missing[@]}" -gt 0 ]; then
  as_root apt-get update -qq
  as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# The tests run under the desk's Russian locale, which a fresh system has not generated.
if [[ " $* " == *" --test "* ]] && ! locale -a 2>/dev/null | grep -qix 'ru_RU.utf-\?8'; then
  missing=(locales)
  as_root localedef -i ru_RU -c -f UTF-8 -A /usr/share/locale/locale.alias ru_RU.UTF-8
fi
