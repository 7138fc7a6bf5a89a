#!/usr/bin/env bash
# Builds the Debian package korvel2_<version>_amd64.deb in the build folder (./build or
# $KORVEL_BUILD_DIR, reusing what is built there) and checks it with lintian.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${KORVEL_BUILD_DIR:-$here/build}"
"$here/scripts/install-deps.sh" --package
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target korvel2 korvel2_help korvel2_package_files
(cd "$build" && cpack -G DEB >/dev/null)
deb="$(ls -t "$build"/korvel2_*_amd64.deb | head -n 1)"
appstreamcli validate --no-net --pedantic "$build/packaging/org.korvel.Korvel2.metainfo.xml"
# Errors fail the build; warnings are shown.
lintian --fail-on error --tag-display-limit 0 "$deb"
echo "$deb"
