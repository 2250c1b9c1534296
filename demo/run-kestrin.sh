#!/usr/bin/env bash
# Starts the stand-in servers with the demo world and opens Kestrin on them.
#   bash demo/run-kestrin.sh <build-dir>
set -euo pipefail
build="${1:?usage: bash demo/run-kestrin.sh <build-dir>}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/kestrin-world.sh"
work="$(mktemp -d "${TMPDIR:-/tmp}/kestrin-demo.XXXXXX")"
trap 'kill "${world_pid:-}" 2>/dev/null || true; wait "${world_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT INT TERM
kestrin_world_start "$build" "$work"
kestrin_world_env
cat <<INFO
Duskvale demo: game server on 127.0.0.1:$world_port, server list from $DUSKVALE_SITE
  Log in with any digits as the account and any password.
  Type commands in the bar at the bottom: /look, /go north, /who.
INFO
"$build/kestrin/kestrin"
