#!/usr/bin/env bash
# Installs what is missing, builds, and starts the demo: the stand-in servers
# with the small demo world and the generated game data, and a client on them.
#   bash scripts/demo.sh          Kestrin, the graphical client
#   bash scripts/demo.sh pellor   Pellor, the text client
# Without a display it writes a screenshot of each program instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
which="${1:-kestrin}"
case "$which" in
  kestrin|pellor) ;;
  *) echo "usage: bash scripts/demo.sh [pellor]" >&2; exit 2 ;;
esac
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] || [ -n "${PELLOR_PLATFORM:-}" ]; then
  if [ "$which" = pellor ]; then
    exec bash "$root/demo/run-pellor.sh" "$build"
  fi
  exec bash "$root/demo/run-kestrin.sh" "$build"
fi
echo "No display found: running both clients off screen against the demo world."
bash "$root/scripts/screenshot-kestrin.sh" "$build" "$build/kestrin"
bash "$root/scripts/screenshot-pellor.sh" "$build" "$build/pellor-console.png"
echo "Screenshots: $build/kestrin-login.png, $build/kestrin-main.png (Kestrin), $build/pellor-console.png (Pellor)"
echo "On a desktop, 'bash scripts/demo.sh' opens Kestrin and 'bash scripts/demo.sh pellor' opens Pellor."
