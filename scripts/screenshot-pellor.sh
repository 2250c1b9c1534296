#!/usr/bin/env bash
# Runs Pellor against the stand-in server with the demo world and writes a
# PNG of its console window (off screen, no display needed).
#   bash scripts/screenshot-pellor.sh [build-dir] [out.png]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
out="${2:-$build/pellor-console.png}"
source "$root/demo/pellor-world.sh"
shot="$build/pellor/pellor-screenshot"
if [ ! -x "$shot" ]; then
  echo "$shot is missing: build the target pellor-screenshot first" >&2
  exit 1
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/pellor-shot.XXXXXX")"
trap 'kill "${world_pid:-}" 2>/dev/null || true; wait "${world_pid:-}" 2>/dev/null || true; rm -rf "$work"' EXIT INT TERM
pellor_world_start "$build" "$work"
pellor_world_profile "$work/demo.ini" "计算=开"
QT_QPA_PLATFORM=offscreen "$shot" "$work/demo.ini" "$out" "${PELLOR_SHOT_MS:-3000}"
