#!/usr/bin/env bash
# Starts the stand-in game server with the demo world on a free local port,
# writes a login profile for it and runs Pellor connected to it.
#   bash demo/run-pellor.sh <build-dir> [extra pellor arguments are not used]
# Set PELLOR_PLATFORM=offscreen to run without a display.
set -euo pipefail

build="${1:?usage: bash demo/run-pellor.sh <build-dir>}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
server="$build/testserver/duskvale-testserver"
pellor="$build/pellor/pellor"
for program in "$server" "$pellor"; do
  if [ ! -x "$program" ]; then
    echo "$program is missing: build the targets duskvale-testserver and pellor first" >&2
    exit 1
  fi
done

work="$(mktemp -d "${TMPDIR:-/tmp}/duskvale-pellor.XXXXXX")"
"$server" --world "$here/world.txt" --log "$work/server.log" --quiet >"$work/server.out" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true' EXIT INT TERM

port=""
for _ in $(seq 100); do
  port="$(sed -n 's/^duskvale-testserver: game server on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$work/server.out")"
  [ -n "$port" ] && break
  if ! kill -0 "$pid" 2>/dev/null; then
    cat "$work/server.out" >&2
    exit 1
  fi
  sleep 0.1
done
if [ -z "$port" ]; then
  echo "the stand-in server did not report its port" >&2
  exit 1
fi

# The profile is GBK like every file of the game; 记录 keeps a session log.
printf '[Login]\r\nServer=127.0.0.1\r\nPort=%s\r\nID=demo\r\nPassWord=demo\r\n记录=开\r\n' "$port" |
  iconv -f UTF-8 -t GBK >"$work/demo.ini"

echo "Pellor is connecting to the demo world on 127.0.0.1:$port"
echo "profile: $work/demo.ini   server log: $work/server.log   session log: $work/log/"
if [ -n "${PELLOR_PLATFORM:-}" ]; then
  export QT_QPA_PLATFORM="$PELLOR_PLATFORM"
fi
"$pellor" "$work/demo.ini"
