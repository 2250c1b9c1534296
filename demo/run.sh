#!/usr/bin/env bash
# Starts the stand-in game server with the demo world on a free local port,
# says how to connect, and shows the server's log until Ctrl-C.
#   bash demo/run.sh <build-dir>
set -euo pipefail

build="${1:?usage: bash demo/run.sh <build-dir>}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
server="$build/testserver/duskvale-testserver"
if [ ! -x "$server" ]; then
  echo "$server is missing: build the target duskvale-testserver first" >&2
  exit 1
fi

log="$(mktemp "${TMPDIR:-/tmp}/duskvale-demo.XXXXXX")"
"$server" --world "$here/world.txt" >"$log" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT INT TERM

port=""
for _ in $(seq 100); do
  port="$(sed -n 's/^duskvale-testserver: game server on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$log")"
  [ -n "$port" ] && break
  if ! kill -0 "$pid" 2>/dev/null; then
    cat "$log" >&2
    exit 1
  fi
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "the server did not report its port" >&2
  exit 1
fi
export DUSKVALE_DEMO_PORT="$port"

cat <<INFO
Duskvale demo server: 127.0.0.1 port $port (standard line, default protocol key)
  Connect a client to 127.0.0.1:$port with any account and password.
  The world answers: look, go <exit> (north, south, east, west), who.
  Log: $log
  Ctrl-C stops the server.
INFO

tail -n +1 -f --pid="$pid" "$log"
