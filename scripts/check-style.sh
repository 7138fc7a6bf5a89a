#!/usr/bin/env bash
# Checks the sources against the repo's .clang-format and .clang-tidy; any finding fails.
#   check-style.sh [BUILD_DIR]   the normal build, made (./build or $KORVEL_BUILD_DIR): its
#                                compile_commands.json and moc's headers are what clang-tidy reads
# clang-format checks every tracked .cpp and .h; clang-tidy every unit of the build that is
# a file of the checkout (not moc's and the like, which live in the build folder).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-${KORVEL_BUILD_DIR:-$here/build}}")"
jobs="${KORVEL_JOBS:-$(nproc)}"
"$here/scripts/install-deps.sh" --check
cd "$here"

echo "== clang-format"
# git ls-files needs a checkout; a copy without .git (CI's) has every file tracked.
if git rev-parse --git-dir >/dev/null 2>&1; then
  mapfile -t sources < <(git ls-files '*.cpp' '*.h')
else
  mapfile -t sources < <(find . -path ./build -prune -o -path './build-*' -prune -o \
    \( -name '*.cpp' -o -name '*.h' \) -type f -print | sed 's|^\./||' | sort)
fi
printf '%s\0' "${sources[@]}" | xargs -0 -n 50 -P "$jobs" clang-format --dry-run --Werror

echo "== clang-tidy"
if [ ! -f "$build/compile_commands.json" ]; then
  echo "check-style.sh: $build has no compile_commands.json: build it first (scripts/build.sh)" >&2
  exit 1
fi
mapfile -t units < <(sed -n 's/^ *"file": "\(.*\)",\{0,1\}$/\1/p' "$build/compile_commands.json" |
  grep -v "^$build/" | sort -u)
[ "${#units[@]}" -gt 0 ] || { echo "check-style.sh: no units in $build/compile_commands.json" >&2; exit 1; }
# --quiet leaves only the findings; each turns into an error, so a unit with one fails.
printf '%s\0' "${units[@]}" |
  xargs -0 -n 4 -P "$jobs" clang-tidy -p "$build" --quiet --warnings-as-errors='*' \
  2> >(grep -v ' generated\.$' >&2)
echo "== style: clean"
