#!/usr/bin/env bash
# Builds and runs every test under AddressSanitizer+UBSan, then ThreadSanitizer.
# Run by hand (each takes a few minutes); not part of CI.
#   bash scripts/sanitize.sh [asan|tsan]   (default: both)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 4)
supp="$root/scripts/sanitizers"
export QT_QPA_PLATFORM=offscreen

run() {
  local kind="$1" flags="$2" dir="${BUILD_DIR:-$root/build}-$1"
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DSUITE_BUILD_BENCH=OFF \
        -DCMAKE_CXX_FLAGS="$flags -fno-omit-frame-pointer" -DCMAKE_EXE_LINKER_FLAGS="$flags" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" -j "$jobs" --timeout 300 --output-on-failure
}

what="${1:-both}"
if [ "$what" = asan ] || [ "$what" = both ]; then
  LSAN_OPTIONS="suppressions=$supp/lsan.supp" \
    run asan "-fsanitize=address,undefined -fno-sanitize-recover=undefined"
fi
if [ "$what" = tsan ] || [ "$what" = both ]; then
  TSAN_OPTIONS="halt_on_error=1 suppressions=$supp/tsan.supp" run tsan "-fsanitize=thread"
fi
