#!/usr/bin/env bash
# Runs Kestrin off screen against the stand-in servers with the demo world,
# logs in unattended and writes PNGs of the login dialog and the main window.
#   bash scripts/screenshot-kestrin.sh [build-dir] [out-prefix]
# writes <out-prefix>-login.png and <out-prefix>-main.png
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
out="$(realpath -m "${2:-$build/kestrin}")"
source "$root/demo/kestrin-world.sh"
kestrin_world_autologin "$build" --login-shot "$out-login.png" --main-shot "$out-main.png" \
  --hold-ms "${KESTRIN_SHOT_MS:-2500}"
