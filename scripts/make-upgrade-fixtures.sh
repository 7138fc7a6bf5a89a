#!/usr/bin/env bash
# Writes the older registers the upgrade tests start from into tests/data/fixtures:
#
#   register-vN.dat     the SQLite file, as the program of schema version N writes it
#   register-vN.pgdump  the same register written on a PostgreSQL server by that program and
#                       saved as its server backups are (pg_dump --format=custom)
#
# Each version's program writes its own: its commit is checked out into a throw-away git
# worktree under /tmp, built there with its own build folder, and the small program
# scripts/upgrade-fixtures/WriteFixture.cpp, compiled against that commit's libraries, makes
# the register with that commit's schema, sample data, intake, order operations and accounts.
#
# Usage (the server is the throw-away one the tests use):
#   KORVEL_TEST_PG="host=/tmp/korvel-pg port=5432 user=postgres" scripts/make-upgrade-fixtures.sh [N...]
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
out="$here/tests/data/fixtures"
pg="${KORVEL_TEST_PG:?set KORVEL_TEST_PG to the throw-away server, e.g. host=/tmp/korvel-pg port=5432 user=postgres}"
jobs="${KORVEL_FIXTURE_JOBS:-8}"

# The last commit of each schema version: 1 before 2a3501c brought version 2, 2 before 08491dd
# brought version 3; 3 is main when the fixtures were made.
declare -A commit=(
  [1]=b57eef04b380faea13fc8f2797e89508ecae06fe
  [2]=1034a31cb5e983a026a3890ebac9fd02079bcefc
  [3]=598fcc4527a5cf7d7e21541055ec2a076ffa9165
)

versions=("$@")
[ ${#versions[@]} -gt 0 ] || versions=(1 2 3)
mkdir -p "$out"

for v in "${versions[@]}"; do
  c="${commit[$v]:?no commit known for version $v}"
  wt="/tmp/korvel-fixture-v$v"
  build="/tmp/korvel-fixture-v$v-build"
  db="korvel_fixture_v$v"
  echo "== version $v: commit $c"
  if [ ! -d "$wt" ]; then
    git -C "$here" worktree add --detach "$wt" "$c" >/dev/null
  fi
  git -C "$wt" reset --quiet --hard "$c"
  git -C "$wt" clean -fdq
  # The writer joins that commit's build as one more program.
  cp -r "$here/scripts/upgrade-fixtures" "$wt/fixturewriter"
  echo 'add_subdirectory(fixturewriter)' >>"$wt/CMakeLists.txt"
  cmake -S "$wt" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKORVEL_BUILD_TESTS=OFF -DKORVEL_BUILD_BENCH=OFF \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache >/dev/null
  cmake --build "$build" -j "$jobs" --target write_fixture

  rm -f "$out/register-v$v.dat" "$out/register-v$v.pgdump"
  QT_QPA_PLATFORM=offscreen "$build/fixturewriter/write_fixture" sqlite "$out/register-v$v.dat"

  psql "$pg dbname=postgres" -v ON_ERROR_STOP=1 -q -c "DROP DATABASE IF EXISTS $db" -c "CREATE DATABASE $db"
  QT_QPA_PLATFORM=offscreen "$build/fixturewriter/write_fixture" postgresql "$pg" "$db"
  pg_dump --format=custom --file "$out/register-v$v.pgdump" --dbname "$pg dbname=$db"
  psql "$pg dbname=postgres" -v ON_ERROR_STOP=1 -q -c "DROP DATABASE $db"

  git -C "$here" worktree remove --force "$wt"
  echo "   $(stat -c '%s bytes' "$out/register-v$v.dat")  register-v$v.dat"
  echo "   $(stat -c '%s bytes' "$out/register-v$v.pgdump")  register-v$v.pgdump"
done
