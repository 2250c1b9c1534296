#!/usr/bin/env bash
# Installs what is missing, builds, and starts the demo: the stand-in game
# server with the small demo world, and Pellor connected to it.
# Without a display it takes a screenshot of the console instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || [ -n "${PELLOR_PLATFORM:-}" ]; then
  exec bash "$root/demo/run-pellor.sh" "$build"
fi
echo "No display found: running Pellor off screen against the demo world."
bash "$root/scripts/screenshot-pellor.sh" "$build" "$build/pellor-console.png"
echo "Screenshot of the console: $build/pellor-console.png"
echo "On a desktop, 'bash scripts/demo.sh' opens the window itself."
