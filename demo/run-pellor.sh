#!/usr/bin/env bash
# Starts the stand-in game server with the demo world on a free local port,
# writes a login profile for it and runs Pellor connected to it.
#   bash demo/run-pellor.sh <build-dir>
# Set PELLOR_PLATFORM=offscreen to run without a display.
set -euo pipefail

build="${1:?usage: bash demo/run-pellor.sh <build-dir>}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/pellor-world.sh"
pellor="$build/pellor/pellor"
if [ ! -x "$pellor" ]; then
  echo "$pellor is missing: build the target pellor first" >&2
  exit 1
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/duskvale-pellor.XXXXXX")"
trap 'kill "${world_pid:-}" 2>/dev/null || true; wait "${world_pid:-}" 2>/dev/null || true' EXIT INT TERM
pellor_world_start "$build" "$work" --log "$work/server.log"
# 记录 keeps a session log beside the profile.
pellor_world_profile "$work/demo.ini" "记录=开"

echo "Pellor is connecting to the demo world on 127.0.0.1:$world_port"
echo "profile: $work/demo.ini   server log: $work/server.log   session log: $work/log/"
if [ -n "${PELLOR_PLATFORM:-}" ]; then
  export QT_QPA_PLATFORM="$PELLOR_PLATFORM"
fi
"$pellor" "$work/demo.ini"
