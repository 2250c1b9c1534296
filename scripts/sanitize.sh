#!/usr/bin/env bash
# Builds and runs the tests under AddressSanitizer+UBSan (every test, the
# fuzz replays included) or ThreadSanitizer (the tests of the threaded code).
#   bash scripts/sanitize.sh [asan|tsan|both]   (default: both)
# Build folders: $BUILD_DIR-asan and $BUILD_DIR-tsan (BUILD_DIR defaults to
# build/); JOBS sets the parallel jobs (default: all cores). Exits non-zero
# when a build fails, a test fails or a sanitizer reports.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc 2>/dev/null || echo 4)}
supp="$root/scripts/sanitizers"
export QT_QPA_PLATFORM=offscreen

# The executables of the code that runs threads: the connections, the
# session over a live link, both programs' windows, the registration client,
# the music thread, the automation engine's runner, loop and workers, the
# action menu's worker calls, patterns matched on several threads, the
# copies' sockets and team control, the UI bridge and timers, the TCP helpers
# and the stand-in servers.
threaded=(kestrin_connection_tests kestrin_session_tests kestrin_shell_tests kestrin_social_tests
          kestrin_sound_tests pellor_connection_tests pellor_console_tests pellor_engine_tests
          pellor_actionmenu_tests pellor_team_tests pellor_patterns_tests platform_ipc_tests platform_ui_tests
          platform_ui_core_tests platform_net_tests testserver_tests)

configure() {
  local dir="$1" flags="$2"
  cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DSUITE_BUILD_BENCH=OFF -DSUITE_BUILD_FUZZ="$3" \
        -DCMAKE_CXX_FLAGS="$flags -O1 -fno-omit-frame-pointer" -DCMAKE_C_FLAGS="$flags -O1 -fno-omit-frame-pointer" \
        -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" >/dev/null
}

asan() {
  local dir="${BUILD_DIR:-$root/build}-asan"
  local flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined"
  configure "$dir" "$flags" ON
  cmake --build "$dir" -j "$jobs"
  ASAN_OPTIONS="detect_leaks=1" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0" \
    ctest --test-dir "$dir" -j "$jobs" --timeout 300 --output-on-failure --no-tests=error
}

tsan() {
  local dir="${BUILD_DIR:-$root/build}-tsan"
  configure "$dir" "-fsanitize=thread" OFF
  # Only these are built, so only their cases are found; the rest of the
  # suite shows as <target>_NOT_BUILT placeholders, left out here.
  cmake --build "$dir" -j "$jobs" --target "${threaded[@]}"
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp" \
    ctest --test-dir "$dir" -j "$jobs" --timeout 300 --output-on-failure --no-tests=error -E '_NOT_BUILT$'
  local found
  found=$(ctest --test-dir "$dir" -N -E '_NOT_BUILT$' | sed -n 's/^Total Tests: //p')
  echo "== $found threaded tests under TSan"
}

case "${1:-both}" in
  asan) asan ;;
  tsan) tsan ;;
  both) asan; tsan ;;
  *) echo "usage: $0 [asan|tsan|both]" >&2; exit 2 ;;
esac
