#!/usr/bin/env bash
# Runs Pellor against the stand-in server with the demo world and writes a
# PNG of its console window (off screen, no display needed).
#   bash scripts/screenshot-pellor.sh [build-dir] [out.png]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
out="${2:-$build/pellor-console.png}"
server="$build/testserver/duskvale-testserver"
shot="$build/pellor/pellor-screenshot"
for program in "$server" "$shot"; do
  if [ ! -x "$program" ]; then
    echo "$program is missing: build the targets duskvale-testserver and pellor-screenshot first" >&2
    exit 1
  fi
done

work="$(mktemp -d "${TMPDIR:-/tmp}/pellor-shot.XXXXXX")"
"$server" --world "$root/demo/world.txt" --quiet >"$work/server.out" 2>&1 &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT INT TERM

port=""
for _ in $(seq 100); do
  port="$(sed -n 's/^duskvale-testserver: game server on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$work/server.out")"
  [ -n "$port" ] && break
  kill -0 "$pid" 2>/dev/null || { cat "$work/server.out" >&2; exit 1; }
  sleep 0.1
done
[ -n "$port" ] || { echo "the stand-in server did not report its port" >&2; exit 1; }

printf '[Login]\r\nServer=127.0.0.1\r\nPort=%s\r\nID=demo\r\nPassWord=demo\r\n计算=开\r\n' "$port" |
  iconv -f UTF-8 -t GBK >"$work/demo.ini"
QT_QPA_PLATFORM=offscreen "$shot" "$work/demo.ini" "$out" "${PELLOR_SHOT_MS:-3000}"
