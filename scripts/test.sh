#!/usr/bin/env bash
# Installs what is missing, builds, and runs the tests.
#   bash scripts/test.sh          the suite as built (build/): each case alone,
#                                 then each test binary once with all its cases
#   bash scripts/test.sh asan     the suite and the fuzz replays under ASan+UBSan (build-asan/)
#   bash scripts/test.sh tsan     the threaded tests under TSan (build-tsan/)
#   bash scripts/test.sh all      all three, one after the other (what CI runs)
# JOBS sets the parallel jobs (default: all cores); WHOLE_LIMIT the seconds a
# test binary may take with all its cases (default 300).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 4)}
export QT_QPA_PLATFORM=offscreen

plain() {
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$jobs"
  ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 120 --no-tests=error
  whole
}

# One GoogleTest binary with all its cases in one process, in its working
# folder, within the time limit; its output goes to <logs>/<name>.log and its
# exit status to <logs>/<name>.status (124: out of time).
whole_one() {
  local bin="$1" logs="$2" limit="$3" name status=0
  name=$(basename "$bin")
  (cd "$(dirname "$bin")" && timeout -k 10 "$limit" "$bin") \
    >"$logs/$name.log" 2>&1 || status=$?
  echo "$status" >"$logs/$name.status"
}
export -f whole_one

# CTest runs each case alone, which hides a case that depends on what ran
# before it in the same process; so every GoogleTest binary of the build (the
# ones CTest lists cases of) also runs once whole.
whole() {
  local limit=${WHOLE_LIMIT:-300} logs bins failed=0 name status
  logs=$(mktemp -d)
  bins=$(ctest --test-dir "$build" -N -V |
         sed -n 's/^[0-9]*: Test command: \(.*\) "--gtest_filter=.*/\1/p' | sed 's/^"\(.*\)"$/\1/' | sort -u)
  if [ -z "$bins" ]; then
    echo "no GoogleTest binaries found in $build" >&2
    return 1
  fi
  printf '%s\n' "$bins" | tr '\n' '\0' |
    xargs -0 -P "$jobs" -I{} bash -c 'whole_one "$1" "$2" "$3"' _ {} "$logs" "$limit"
  while IFS= read -r bin; do
    name=$(basename "$bin")
    status=$(cat "$logs/$name.status" 2>/dev/null || echo missing)
    [ "$status" = 0 ] && continue
    failed=1
    echo "== $name, all cases in one process: status $status$([ "$status" = 124 ] && echo ", out of time after $limit s")"
    grep -E '^\[  FAILED  \]|Failure$' "$logs/$name.log" | head -40 || true
    tail -n 20 "$logs/$name.log"
  done <<<"$bins"
  echo "== $(wc -l <<<"$bins") test binaries run whole"
  rm -rf "$logs"
  return "$failed"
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
