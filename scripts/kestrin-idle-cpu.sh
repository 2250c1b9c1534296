#!/usr/bin/env bash
# Runs a logged-in Kestrin idle for 10 s (off screen, frames at 60 a second)
# against the demo world and prints the frames drawn and presented a second
# (a frame that shows nothing new is neither drawn nor presented) and its CPU
# share of one core.
#   bash scripts/kestrin-idle-cpu.sh [build-dir] [seconds]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
seconds="${2:-10}"
source "$root/demo/kestrin-world.sh"
kestrin_world_autologin "$build" --hold-ms "$((seconds * 1000))" --measure
