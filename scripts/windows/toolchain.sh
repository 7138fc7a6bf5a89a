#!/usr/bin/env bash
# Makes the MinGW prefix of the Windows build, /opt/korvel-mingw: a native Qt 6.8.2 for the
# cross tools (host/), Qt 6.8.2 for Windows (qt6/) and the libraries (deps/), all from
# Debian's sources (prefix.recipe names them: Qt from Debian 13, the rest from Debian 12).
#
# The prefix is keyed by prefix.recipe's content. In order:
#   1. /opt/korvel-mingw already holds this key: used as it is;
#   2. the cache (KORVEL_WINDOWS_CACHE, default ~/.cache/korvel-windows) holds a tarball
#      built for this key: unpacked;
#   3. a prebuilt tarball of this key (prefix.prebuilt) is found, its SHA-256 checked:
#      KORVEL_MINGW_TARBALL names it, else it is looked for in KORVEL_TOOLCHAINS_DIR,
#      ../shared/toolchains beside the checkout and /work/shared/toolchains;
#   4. else built from source (about an hour on 2 cores), packed into the cache, unpacked.
# Prints the prefix. Writing /opt needs root (or a writable /opt/korvel-mingw).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
checkout="$(cd "$here/../.." && pwd)"
# The prefix's CMake files and .pc files name it by its absolute path.
root="${KORVEL_MINGW_UNPACK_ROOT:-/}" # another root only to try the unpacking
prefix="${root%/}/opt/korvel-mingw"
key="$(sha256sum "$here/prefix.recipe" | cut -c1-16)"
cache="${KORVEL_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/korvel-windows}/prefix-$key"
say() { echo "toolchain.sh: $*" >&2; }

unpack() { # TARBALL
  say "unpacking $1 into $prefix"
  rm -rf "$prefix"
  mkdir -p "$root"
  tar -C "$root" --zstd -xf "$1"
  [ -f "$prefix/qt6/lib/cmake/Qt6/qt.toolchain.cmake" ] || { say "$1 holds no prefix"; exit 1; }
  echo "$key" >"$prefix/.korvel-key"
}

if [ "$(cat "$prefix/.korvel-key" 2>/dev/null)" = "$key" ]; then
  echo "$prefix"
  exit 0
fi
if [ -s "$cache/korvel-mingw.tar.zst" ] && (cd "$cache" && sha256sum --quiet -c korvel-mingw.tar.zst.sha256); then
  unpack "$cache/korvel-mingw.tar.zst"
  echo "$prefix"
  exit 0
fi

# A prebuilt tarball of this key.
read -r name sum < <(awk -v k="$key" '$1 == k {print $2, $3}' "$here/prefix.prebuilt") || true
candidates=()
[ -z "${KORVEL_MINGW_TARBALL:-}" ] || candidates+=("$KORVEL_MINGW_TARBALL")
if [ -n "${name:-}" ]; then
  for dir in ${KORVEL_TOOLCHAINS_DIR:+"$KORVEL_TOOLCHAINS_DIR"} "$checkout/../shared/toolchains" /work/shared/toolchains; do
    candidates+=("$dir/$name")
  done
fi
for tarball in "${candidates[@]}"; do
  [ -s "$tarball" ] || continue
  if [ -z "${sum:-}" ]; then
    say "$tarball: no prebuilt prefix is known for key $key (prefix.prebuilt), so it is not used"
    continue
  fi
  if [ "$(sha256sum "$tarball" | cut -d' ' -f1)" != "$sum" ]; then
    say "$tarball: its SHA-256 is not the one recorded for key $key; not used"
    continue
  fi
  unpack "$tarball"
  echo "$prefix"
  exit 0
done

say "no prefix for key $key: building it from Debian's sources"
[ "$root" = / ] || { say "a build goes to /opt/korvel-mingw only"; exit 1; }
bash "$here/build-prefix.sh" "$prefix" "$here/prefix.recipe"
echo "$key" >"$prefix/.korvel-key"
mkdir -p "$cache"
tar -C / --zstd -cf "$cache/korvel-mingw.tar.zst.part" opt/korvel-mingw
mv "$cache/korvel-mingw.tar.zst.part" "$cache/korvel-mingw.tar.zst"
(cd "$cache" && sha256sum korvel-mingw.tar.zst >korvel-mingw.tar.zst.sha256)
say "packed into $cache ($(du -m "$cache/korvel-mingw.tar.zst" | cut -f1) MB)"
echo "$prefix"
