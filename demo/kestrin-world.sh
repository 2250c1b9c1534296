# Sourced by the Kestrin demo and measuring scripts: makes a program folder
# with the generated game data and starts the stand-in servers (game and
# HTTP) with the demo world.
#   kestrin_world_start <build-dir> <work-dir>
#     sets world_pid, world_port, http_port; the program folder is <work-dir>/client
#   kestrin_world_env   exports DUSKVALE_HOME and DUSKVALE_SITE for the client

kestrin_world_start() {
  local build work here
  build="$(cd "$1" && pwd)"
  work="$2"
  here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
  local server="$build/testserver/duskvale-testserver"
  local data="$build/gamedata"
  if [ ! -x "$server" ] || [ ! -f "$data/data.pk" ]; then
    echo "$server or $data/data.pk is missing: build the targets duskvale-testserver and gamedata first" >&2
    return 1
  fi
  mkdir -p "$work/client"
  ln -sfn "$data/data.pk" "$work/client/data.pk"
  ln -sfn "$data/GameData" "$work/client/GameData"
  # Walking data ("!go <room>", the map window), when the walkdata target was built.
  for f in rooms.dat webmap.json; do
    [ -f "$build/walkdata/demo/$f" ] && ln -sfn "$build/walkdata/demo/$f" "$work/client/$f"
  done
  "$server" --world "$here/world.txt" --http 0 --quiet >"$work/server.out" 2>&1 &
  world_pid=$!
  world_port=""
  http_port=""
  for _ in $(seq 100); do
    world_port="$(sed -n 's/^duskvale-testserver: game server on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$work/server.out")"
    http_port="$(sed -n 's/^duskvale-testserver: http on 127\.0\.0\.1:\([0-9][0-9]*\)$/\1/p' "$work/server.out")"
    [ -n "$world_port" ] && [ -n "$http_port" ] && { kestrin_work="$work"; return 0; }
    kill -0 "$world_pid" 2>/dev/null || { cat "$work/server.out" >&2; return 1; }
    sleep 0.1
  done
  echo "the stand-in servers did not report their ports" >&2
  return 1
}

kestrin_world_env() {
  export DUSKVALE_HOME="$kestrin_work/client"
  export DUSKVALE_SITE="http://127.0.0.1:$http_port"
}

# Runs kestrin-autologin off screen against a fresh demo world with these
# options, then stops the servers.
#   kestrin_world_autologin <build-dir> [kestrin-autologin options...]
kestrin_world_autologin() {
  local build="$1"
  shift
  local client="$build/kestrin/kestrin-autologin"
  if [ ! -x "$client" ]; then
    echo "$client is missing: build the target kestrin-autologin first" >&2
    return 1
  fi
  local work
  work="$(mktemp -d "${TMPDIR:-/tmp}/kestrin-world.XXXXXX")"
  trap 'kill "${world_pid:-}" 2>/dev/null || true; wait "${world_pid:-}" 2>/dev/null || true; rm -rf "'"$work"'"' EXIT INT TERM
  kestrin_world_start "$build" "$work"
  kestrin_world_env
  QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" "$client" --account 20261226 --password demo "$@"
}
