#!/usr/bin/env bash
# Installs what is missing, builds, and starts the demo.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
"$root/scripts/deps.sh"
"$root/scripts/build.sh"
if [ -x "$build/demo/run-demo" ]; then
  exec "$build/demo/run-demo" "$@"
fi
if [ -f "$root/demo/run.sh" ]; then
  exec bash "$root/demo/run.sh" "$build" "$@"
fi
echo "Built. The playable demo is not there yet; running the test suite instead."
cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)"
