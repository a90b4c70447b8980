#!/usr/bin/env bash
# Runs a command against a throwaway PostgreSQL cluster: initdb into a temporary directory,
# the server listening only on a Unix socket there, stopped and removed when the command ends
# (also when it fails or is interrupted). The command sees the server's address in
# FUND_TEST_DATABASE. As root the cluster runs as the unprivileged user "fundtest" (created
# when missing), since the server refuses to run as root.
#   scripts/with-test-server.sh ctest --test-dir build-test
set -euo pipefail
PGBIN=${PGBIN:-/usr/lib/postgresql/15/bin}
if [ ! -x "$PGBIN/initdb" ]; then
  echo "with-test-server: $PGBIN/initdb not found (install postgresql-15)" >&2
  exit 1
fi
RUNAS=()
if [ "$(id -u)" -eq 0 ]; then
  id -u fundtest >/dev/null 2>&1 || useradd --system --no-create-home --shell /usr/sbin/nologin fundtest
  RUNAS=(runuser -u fundtest --)
fi
DIR=$(mktemp -d /tmp/fund-pg-XXXXXX)
chmod 755 "$DIR"
mkdir "$DIR/data" "$DIR/socket"
if [ "${#RUNAS[@]}" -gt 0 ]; then chown -R fundtest "$DIR"; fi
stop() {
  "${RUNAS[@]}" "$PGBIN/pg_ctl" -D "$DIR/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$DIR"
}
trap stop EXIT
trap 'exit 130' INT TERM
"${RUNAS[@]}" "$PGBIN/initdb" -D "$DIR/data" -U fund --auth=trust -E UTF8 --locale=C.UTF-8 >"$DIR/initdb.log" 2>&1 ||
  { cat "$DIR/initdb.log" >&2; exit 1; }
# only the socket, no TCP port: parallel runs on one machine never meet
"${RUNAS[@]}" "$PGBIN/pg_ctl" -D "$DIR/data" -l "$DIR/server.log" -w -s \
  -o "-c listen_addresses='' -c unix_socket_directories='$DIR/socket' -c max_connections=300 -c fsync=off" start ||
  { cat "$DIR/server.log" >&2; exit 1; }
"${RUNAS[@]}" "$PGBIN/createdb" -h "$DIR/socket" -U fund fund
# trust on a socket only its owner (and root, who runs the command then) can reach
chmod 700 "$DIR/socket"
export FUND_TEST_DATABASE="postgresql://fund@/fund?host=$DIR/socket"
"$@"
