#!/usr/bin/env bash
# Runs every libFuzzer target of fuzz/ for SECONDS each (default 60), two at a
# time, starting from the seeds in fuzz/corpus/<target>/. New inputs go to a
# scratch corpus, an input that breaks a target to fuzz/findings/. Prints the
# executions per target; fails when a target found something, exited with an
# error or ran no input at all, and when there is no target. The targets are
# built first, with clang, the sanitizers and the fuzzers' coverage counters,
# in build-fuzz/ (or $KORVELLA_FUZZ_BUILD_DIR).
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KORVELLA_FUZZ_BUILD_DIR:-$ROOT/build-fuzz}"
EACH="${1:-60}"
bash "$ROOT/scripts/install-deps.sh" checked
# Ninja for a new build folder, as in build.sh; -O1 as in the checked build.
command -v ninja >/dev/null && export CMAKE_GENERATOR="${CMAKE_GENERATOR:-Ninja}"
CC=clang-14 CXX=clang++-14 cmake -S "$ROOT" -B "$BUILD" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_CXX_FLAGS_RELEASE=-O1 -DKORVELLA_FUZZ=ON -DKORVELLA_TESTS=OFF -DKORVELLA_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target korvella_fuzzers

WORK="$(mktemp -d /tmp/korvella-fuzz.XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$ROOT/fuzz/findings"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$ROOT/fuzz/lsan.supp}"

# Leaves the fuzzer's exit code in $WORK/<target>.rc.
run_one() {
  local target="$1" rc=0
  mkdir -p "$WORK/$target"
  "$BUILD/fuzz/$target" "$WORK/$target" "$ROOT/fuzz/corpus/$target" -max_total_time="$EACH" \
    -timeout=30 -max_len=16384 -print_final_stats=1 \
    -artifact_prefix="$ROOT/fuzz/findings/$target-" >"$WORK/$target.log" 2>&1 || rc=$?
  echo "$rc" >"$WORK/$target.rc"
}

targets=()
for program in "$BUILD"/fuzz/fuzz_*; do
  [ -f "$program" ] && [ -x "$program" ] && targets+=("$(basename "$program")")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "No fuzz targets in $BUILD/fuzz."
  exit 1
fi
pids=()
for target in "${targets[@]}"; do
  run_one "$target" &
  pids+=($!)
  # Two at a time: wait for the older of a pair before starting the next.
  if [ ${#pids[@]} -ge 2 ]; then
    wait "${pids[0]}"
    pids=("${pids[@]:1}")
  fi
done
wait

failed=0
for target in "${targets[@]}"; do
  log="$WORK/$target.log"
  runs="$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)"
  rc="$(cat "$WORK/$target.rc" 2>/dev/null || echo '?')"
  if grep -qE '^==[0-9]+==ERROR|^SUMMARY: |property broken|deadly signal|timeout after' "$log"; then
    echo "$target: $runs executions, FOUND A FAULT (input in fuzz/findings/):"
    grep -E 'ERROR|SUMMARY|property broken|Test unit written' "$log" | head -5
    failed=1
  elif [ "$rc" != 0 ]; then
    echo "$target: $runs executions, EXITED WITH $rc:"
    tail -5 "$log"
    failed=1
  elif [ "$runs" -eq 0 ]; then
    echo "$target: RAN NO INPUT:"
    tail -5 "$log"
    failed=1
  else
    echo "$target: $runs executions, nothing found"
  fi
done
exit $failed
