# Sourced by the Pellor demo and screenshot scripts: starts the stand-in
# server with the demo world and writes a login profile for it.
#   pellor_world_start <build-dir> <work-dir> [server options...]  sets world_pid and world_port
#   pellor_world_profile <file> [extra UTF-8 profile lines...]

pellor_world_start() {
  local build="$1" work="$2"
  shift 2
  local here
  here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
  local server="$build/testserver/duskvale-testserver"
  if [ ! -x "$server" ]; then
    echo "$server is missing: build the target duskvale-testserver first" >&2
    return 1
  fi
  "$server" --world "$here/world.txt" --quiet "$@" >"$work/server.out" 2>&1 &
  world_pid=$!
  world_port=""
  for _ in $(seq 100); do
    world_port="$(sed -n 's/^duskvale-testserver: game server on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$work/server.out")"
    [ -n "$world_port" ] && return 0
    kill -0 "$world_pid" 2>/dev/null || { cat "$work/server.out" >&2; return 1; }
    sleep 0.1
  done
  echo "the stand-in server did not report its port" >&2
  return 1
}

# The profile is GBK like every file of the game.
pellor_world_profile() {
  local file="$1"
  shift
  {
    printf '[Login]\r\nServer=127.0.0.1\r\nPort=%s\r\nID=demo\r\nPassWord=demo\r\n' "$world_port"
    for line in "$@"; do printf '%s\r\n' "$line"; done
  } | iconv -f UTF-8 -t GBK >"$file"
}
