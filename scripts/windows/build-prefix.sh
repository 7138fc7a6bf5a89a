#!/usr/bin/env bash
# Builds the MinGW prefix from Debian's sources (toolchain.sh calls it when no cache or
# prebuilt tarball has its key):  build-prefix.sh PREFIX RECIPE
# Qt 6.8.2 comes from Debian 13 (Debian 12's archive serves no source of its qt6-svg,
# qt6-charts or qt6-serialport 6.4.2), the libraries from Debian 12; each source is unpacked
# with Debian's patches and must be the upstream version the recipe names.
set -euo pipefail
prefix="$1"
recipe="$2"
here="$(cd "$(dirname "$0")" && pwd)"
jobs="$(nproc)"
bash "$here/../install-deps.sh" --windows-prefix
work="$(mktemp -d /var/tmp/korvel-prefix.XXXXXX)"
trap 'rm -rf "$work"' EXIT
say() { echo "build-prefix.sh: $*" >&2; }
host=x86_64-w64-mingw32
cc=$host-gcc-posix
cxx=$host-g++-posix

# A private apt for the sources only: the machine's own lists and sources stay as they are.
mirror="$(awk '/^URIs:/ {print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)"
mirror="${mirror:-http://deb.debian.org/debian}"
mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial" "$work/src"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
cat >"$work/apt/sources.list" <<LIST
deb-src [signed-by=$keyring] $mirror bookworm main
deb-src [signed-by=$keyring] ${mirror%/debian}/debian-security bookworm-security main
deb-src [signed-by=$keyring] $mirror trixie main
LIST
apt_src=(-o Dir::Etc::SourceList="$work/apt/sources.list" -o Dir::Etc::SourceParts=/nonexistent
  -o Dir::State::Lists="$work/apt/lists" -o Dir::Cache="$work/apt/cache" -o Debug::NoLocking=1)
apt-get "${apt_src[@]}" -qq update

# fetch PACKAGE: unpacks the recipe's version of it and prints its folder.
fetch() {
  local package="$1" suite version dir
  read -r suite version < <(awk -v p="$package" '$1 == "source" && $2 == p {print $3, $4}' "$recipe")
  [ -n "${version:-}" ] || { say "$package is not in $recipe"; exit 1; }
  (cd "$work/src" && apt-get "${apt_src[@]}" -qq source "$package/$suite" >/dev/null)
  # Debian names the folder <package>-<upstream version>[+dfsg...].
  dir="$(find "$work/src" -maxdepth 1 -type d -name "$package-$version*" | head -1)"
  if [ -z "$dir" ]; then
    say "Debian's $package in $suite is no longer $version ($(ls "$work/src" | grep -v '\.' | tr '\n' ' ')):"
    say "update prefix.recipe (which makes a new key) and build again"
    exit 1
  fi
  echo "$dir"
}

mkdir -p "$prefix/deps" "$prefix/qt6" "$prefix/host"
# The cross toolchain file; qt.toolchain.cmake of the Windows Qt chains to it.
cat >"$prefix/mingw64-toolchain.cmake" <<CMAKE
# CMake toolchain: Debian 12 mingw-w64, x86_64, posix threads variant.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER   $cc)
set(CMAKE_CXX_COMPILER $cxx)
set(CMAKE_RC_COMPILER  $host-windres)
set(CMAKE_AR     /usr/bin/$host-ar     CACHE FILEPATH "")
set(CMAKE_RANLIB /usr/bin/$host-ranlib CACHE FILEPATH "")
set(CMAKE_FIND_ROOT_PATH /usr/$host $prefix/deps $prefix/qt6)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} "$prefix/deps/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/wine64)
endif()
CMAKE
cross_cmake=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw64-toolchain.cmake"
  -DCMAKE_INSTALL_PREFIX="$prefix/deps" -DBUILD_SHARED_LIBS=ON)
cmake_build() { cmake --build "$1" --parallel "$jobs" && cmake --install "$1"; }
autotools_env=(CC=$cc CXX=$cxx AR=$host-ar RANLIB=$host-ranlib CPPFLAGS="-I$prefix/deps/include"
  LDFLAGS="-L$prefix/deps/lib")

say "zlib"
d="$(fetch zlib)"
cmake -S "$d" -B "$d/build" "${cross_cmake[@]}" && cmake_build "$d/build"

say "sqlite3: the amalgamation made natively, compiled for Windows"
d="$(fetch sqlite3)"
(cd "$d" && ./configure --disable-tcl >/dev/null && make -j"$jobs" sqlite3.c shell.c >/dev/null)
sqlite_flags=(-O2 -DSQLITE_ENABLE_COLUMN_METADATA -DSQLITE_ENABLE_FTS3 -DSQLITE_ENABLE_FTS4 -DSQLITE_ENABLE_FTS5
  -DSQLITE_ENABLE_RTREE -DSQLITE_ENABLE_DBSTAT_VTAB -DSQLITE_ENABLE_UNLOCK_NOTIFY -DSQLITE_SECURE_DELETE
  -DSQLITE_MAX_SCHEMA_RETRY=25 -DSQLITE_MAX_VARIABLE_NUMBER=250000 -DSQLITE_THREADSAFE=1)
mkdir -p "$prefix/deps/bin" "$prefix/deps/lib/pkgconfig" "$prefix/deps/include"
$cc "${sqlite_flags[@]}" "-DSQLITE_API=__declspec(dllexport)" -shared -o "$prefix/deps/bin/sqlite3.dll" \
  "$d/sqlite3.c" -Wl,--out-implib,"$prefix/deps/lib/libsqlite3.dll.a"
$cc "${sqlite_flags[@]}" -o "$prefix/deps/bin/sqlite3.exe" "$d/shell.c" "$d/sqlite3.c"
cp "$d/sqlite3.h" "$d/sqlite3ext.h" "$prefix/deps/include/"
sqlite_version="$(awk '$1 == "source" && $2 == "sqlite3" {print $4}' "$recipe")"
printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\n\nName: SQLite\nDescription: SQL database engine\nVersion: %s\nLibs: -L${libdir} -lsqlite3\nCflags: -I${includedir}\n' \
  "$prefix/deps" "$sqlite_version" >"$prefix/deps/lib/pkgconfig/sqlite3.pc"

say "OpenSSL"
d="$(fetch openssl)"
(cd "$d" && ./Configure mingw64 shared no-tests no-docs --prefix="$prefix/deps" --libdir=lib \
  CC=$cc RC=$host-windres AR=$host-ar RANLIB=$host-ranlib >/dev/null &&
  make -j"$jobs" >/dev/null && make install_sw >/dev/null)

say "libpq (PostgreSQL's client library, with OpenSSL)"
d="$(fetch postgresql-15)"
(cd "$d" && ./configure --host=$host --prefix="$prefix/deps" --with-ssl=openssl --without-readline --without-icu \
  --without-zlib "${autotools_env[@]}" >/dev/null &&
  make -j"$jobs" -C src/interfaces/libpq >/dev/null && make -C src/interfaces/libpq install >/dev/null &&
  make -C src/include install >/dev/null && make -C src/bin/pg_config install >/dev/null)

say "libzip (Windows crypto, without bzip2 or lzma)"
d="$(fetch libzip)"
cmake -S "$d" -B "$d/build" "${cross_cmake[@]}" -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
  -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=ON -DBUILD_DOC=OFF \
  -DBUILD_EXAMPLES=OFF -DBUILD_REGRESS=OFF -DBUILD_TOOLS=ON -DCMAKE_PREFIX_PATH="$prefix/deps" &&
  cmake_build "$d/build"

say "pugixml"
d="$(fetch pugixml)"
cmake -S "$d" -B "$d/build" "${cross_cmake[@]}" && cmake_build "$d/build"

say "libsodium"
d="$(fetch libsodium)"
(cd "$d" && ./configure --host=$host --prefix="$prefix/deps" "${autotools_env[@]}" >/dev/null &&
  make -j"$jobs" >/dev/null && make install >/dev/null)

say "zint (no PNG output)"
d="$(fetch zint)"
cmake -S "$d" -B "$d/build" "${cross_cmake[@]}" -DZINT_USE_PNG=OFF -DZINT_USE_QT=OFF -DZINT_STATIC=OFF &&
  cmake_build "$d/build"

say "Qt 6.8.2 for the host: the cross tools only"
base="$(fetch qt6-base)"
cmake -S "$base" -B "$work/qt-host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix/host" \
  -DBUILD_SHARED_LIBS=ON -DFEATURE_relocatable=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
  -DFEATURE_gui=ON -DFEATURE_widgets=ON -DFEATURE_qmake=ON -DFEATURE_dbus=OFF -DFEATURE_network=OFF \
  -DFEATURE_sql=OFF -DFEATURE_printsupport=OFF -DFEATURE_testlib=OFF -DFEATURE_opengl=OFF -DFEATURE_xcb=OFF \
  -DFEATURE_xlib=OFF -DFEATURE_eglfs=OFF -DFEATURE_linuxfb=OFF -DFEATURE_vnc=OFF -DFEATURE_vulkan=OFF \
  -DFEATURE_fontconfig=OFF -DFEATURE_icu=OFF -DFEATURE_glib=OFF -DFEATURE_system_zlib=OFF \
  -DFEATURE_system_pcre2=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF \
  -DFEATURE_system_png=OFF -DFEATURE_system_jpeg=OFF -DQT_QPA_DEFAULT_PLATFORM=offscreen &&
  cmake_build "$work/qt-host"

say "Qt 6.8.2 for Windows"
# Three switches Debian 12's MinGW forces: GCC 12 crashes on pcre2 and libjpeg with stack
# clash protection; the MinGW-w64 10 runtime has no libssp; its headers do not compile Qt
# 6.8's UI Automation (so no screen-reader support).
cmake -S "$base" -B "$work/qt-windows" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$prefix/mingw64-toolchain.cmake" -DCMAKE_INSTALL_PREFIX="$prefix/qt6" \
  -DQT_HOST_PATH="$prefix/host" -DCMAKE_PREFIX_PATH="$prefix/deps" -DBUILD_SHARED_LIBS=ON \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DFEATURE_system_sqlite=ON -DFEATURE_sql_sqlite=ON \
  -DFEATURE_sql_psql=ON -DFEATURE_sql_odbc=OFF -DFEATURE_sql_mysql=OFF -DFEATURE_sql_ibase=OFF \
  -DFEATURE_sql_oci=OFF -DFEATURE_sql_db2=OFF -DFEATURE_sql_mimer=OFF -DFEATURE_tabletevent=OFF \
  -DFEATURE_vulkan=OFF -DFEATURE_dbus=OFF -DFEATURE_network=OFF -DFEATURE_xml=OFF -DFEATURE_zstd=OFF \
  -DFEATURE_icu=OFF -DFEATURE_stack_clash_protection=OFF -DFEATURE_stack_protector=OFF \
  -DFEATURE_accessibility=OFF -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF \
  -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_png=OFF \
  -DFEATURE_system_jpeg=OFF && cmake_build "$work/qt-windows"

for module in qt6-svg qt6-charts qt6-serialport; do
  say "$module"
  d="$(fetch "$module")"
  "$prefix/qt6/bin/qt-cmake" -S "$d" -B "$d/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF && cmake_build "$d/build"
done

say "Qt's Russian translations (Debian 12's lrelease over the 6.8.2 texts)"
d="$(fetch qt6-translations)"
mkdir -p "$prefix/qt6/translations"
for name in qtbase qtserialport; do
  /usr/lib/qt6/bin/lrelease -silent "$d/translations/${name}_ru.ts" -qm "$prefix/qt6/translations/${name}_ru.qm"
done

say "the MinGW runtime beside Qt's DLLs, stripped, without documentation"
cp "/usr/lib/gcc/$host/12-posix/libstdc++-6.dll" "/usr/lib/gcc/$host/12-posix/libgcc_s_seh-1.dll" \
  "/usr/$host/lib/libwinpthread-1.dll" "$prefix/qt6/bin/"
find "$prefix/qt6" "$prefix/deps" \( -name '*.dll' -o -name '*.exe' \) -exec $host-strip --strip-unneeded {} +
rm -rf "$prefix/qt6/doc" "$prefix/host/doc" "$prefix/deps/share/doc" "$prefix/deps/share/man"
say "made $prefix ($(du -sm "$prefix" | cut -f1) MB)"
