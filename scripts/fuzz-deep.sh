#!/usr/bin/env bash
# Long coverage-guided runs of one fuzz harness with AFL++'s GCC modes, which
# build our GB18030 sources as they are: the plugin mode (afl-g++-fast) when
# it takes this compiler, else the classic assembler mode (afl-g++). By hand
# only, never in CI.
#   bash scripts/fuzz-deep.sh <harness> [seconds] [--asan]
#   bash scripts/fuzz-deep.sh --list
# <harness> is a folder name under fuzz/corpus (value_tree, pack, ...). The
# seeds are the committed corpus; findings go to build-afl[-asan]/findings/<harness>.
# A crash found is replayed with: build-afl/fuzz/fuzz_<harness> <file>.
# Every crash mended goes into fuzz/corpus/<harness>/ beside a unit test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-4}

if [ "${1:-}" = --list ] || [ -z "${1:-}" ]; then
  ls "$root/fuzz/corpus"
  exit 0
fi
harness="$1"
seconds="${2:-600}"
asan="${3:-}"
if [ ! -d "$root/fuzz/corpus/$harness" ]; then
  echo "no harness $harness; try --list" >&2
  exit 2
fi

if ! command -v afl-g++-fast >/dev/null; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "AFL++ is missing: sudo apt-get install afl++" >&2
    exit 1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends afl++
fi

# Debian's plugin may refuse a gcc rebuilt since ("incompatible versions").
probe=$(mktemp -d)
echo 'int main() { return 0; }' > "$probe/p.cpp"
if afl-g++-fast "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1; then
  cc=afl-gcc-fast cxx=afl-g++-fast persistent=ON
else
  cc=afl-gcc cxx=afl-g++ persistent=OFF
fi
rm -rf "$probe"
echo "== building with $cxx"

dir="${BUILD_DIR:-$root/build}-afl"
if [ "$asan" = --asan ]; then
  dir="$dir-asan"
  export AFL_USE_ASAN=1 AFL_USE_UBSAN=1
fi
CC=$cc CXX=$cxx cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSUITE_BUILD_BENCH=OFF -DSUITE_BUILD_FUZZ=ON -DSUITE_FUZZ_AFL=ON -DSUITE_FUZZ_AFL_PERSISTENT=$persistent >/dev/null
cmake --build "$dir" -j "$jobs" --target "fuzz_$harness"

findings="$dir/findings/$harness"
mkdir -p "$findings"
export AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_NO_UI=1 AFL_NO_AFFINITY=1
# Go on from an earlier run's queue when there is one.
input="$root/fuzz/corpus/$harness"
if [ -d "$findings/default/queue" ]; then
  input=-
fi
status=0
(cd "$findings" && afl-fuzz -i "$input" -o "$findings" -V "$seconds" -t 2000 -m none -- "$dir/fuzz/fuzz_$harness") ||
  status=$?

crashes=$(find "$findings/default/crashes" -type f -name 'id:*' 2>/dev/null | wc -l)
hangs=$(find "$findings/default/hangs" -type f -name 'id:*' 2>/dev/null | wc -l)
echo "== $harness: $crashes crashes, $hangs hangs in $findings/default (afl-fuzz exit $status)"
[ "$crashes" -eq 0 ] && [ "$hangs" -eq 0 ]
