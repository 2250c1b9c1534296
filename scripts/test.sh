#!/usr/bin/env bash
# Installs what is missing, builds, and runs the tests.
#   bash scripts/test.sh          the suite as built (build/)
#   bash scripts/test.sh asan     the suite and the fuzz replays under ASan+UBSan (build-asan/)
#   bash scripts/test.sh tsan     the threaded tests under TSan (build-tsan/)
#   bash scripts/test.sh all      all three, one after the other (what CI runs)
# JOBS sets the parallel jobs (default: all cores).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 4)}
export QT_QPA_PLATFORM=offscreen

plain() {
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$jobs"
  ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 120 --no-tests=error
}

timed() {
  local start=$SECONDS
  "$@"
  echo "== $* passed in $((SECONDS - start)) s"
}

"$root/scripts/deps.sh"
case "${1:-plain}" in
  plain) timed plain ;;
  asan|tsan) timed bash "$root/scripts/sanitize.sh" "$1" ;;
  all)
    timed plain
    timed bash "$root/scripts/sanitize.sh" asan
    timed bash "$root/scripts/sanitize.sh" tsan
    ;;
  *) echo "usage: $0 [plain|asan|tsan|all]" >&2; exit 2 ;;
esac
