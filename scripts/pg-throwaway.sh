#!/usr/bin/env bash
# Starts a throw-away PostgreSQL 15 cluster on a local socket and prints the
# KORVEL_TEST_PG value that points the tests at it, installing the server first when it
# is missing. Usage: pg-throwaway.sh start|stop|status (status: whether it runs)
#   KORVEL_PG_DIR   the cluster's folder (default /tmp/korvel-pg)
#   KORVEL_PG_PORT  its port (default 5432)
#   KORVEL_PG_TCP=1 it also listens on 127.0.0.1 (for the Windows tests under wine, whose
#                   libpq has no Unix sockets), and the value printed names that address
set -euo pipefail
root="${KORVEL_PG_DIR:-/tmp/korvel-pg}"
port="${KORVEL_PG_PORT:-5432}"
listen=""
[ "${KORVEL_PG_TCP:-0}" != 1 ] || listen=127.0.0.1
bin=/usr/lib/postgresql/15/bin
run() { if [ "$(id -u)" -eq 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi; }
case "${1:-start}" in
  start)
    if [ ! -x "$bin/initdb" ]; then
      if [ "$(id -u)" -eq 0 ]; then
        SUDO=(env)
      elif command -v sudo >/dev/null; then
        SUDO=(sudo env)
      else
        echo "pg-throwaway.sh: the PostgreSQL 15 server must be installed, which needs root or sudo" >&2
        exit 1
      fi
      "${SUDO[@]}" apt-get update -qq >&2
      "${SUDO[@]}" DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends postgresql-15 >&2
    fi
    mkdir -p "$root"
    [ "$(id -u)" -ne 0 ] || chown postgres "$root"
    if [ ! -f "$root/data/PG_VERSION" ]; then
      run "$bin/initdb" -D "$root/data" -U postgres --auth=trust -E UTF8 --locale=C.UTF-8 >/dev/null
    fi
    # A cluster already running there is used as it is.
    if ! run "$bin/pg_ctl" -D "$root/data" status >/dev/null 2>&1; then
      run "$bin/pg_ctl" -D "$root/data" -l "$root/log" -w \
        -o "-c listen_addresses='$listen' -c port=$port -c unix_socket_directories='$root' -c fsync=off" start >/dev/null
    fi
    if [ -n "$listen" ]; then
      echo "host=$listen port=$port user=postgres"
    else
      echo "host=$root port=$port user=postgres"
    fi
    ;;
  stop)
    run "$bin/pg_ctl" -D "$root/data" -m fast stop >/dev/null || true
    ;;
  status)
    [ -x "$bin/pg_ctl" ] && [ -f "$root/data/PG_VERSION" ] && run "$bin/pg_ctl" -D "$root/data" status >/dev/null 2>&1
    ;;
esac
