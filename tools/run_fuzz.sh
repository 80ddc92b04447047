#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ (the host and the
# plug-in instrumented for the fuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer; the ordinary builds stay g++) and runs every
# target at once, each for the given time on its working corpus: the
# committed seeds (tests/fuzz/corpus/<target>) and reproducers
# (tests/fuzz/regressions/<target>) plus what earlier runs found
# (build-fuzz/corpus/<target>). A failing input is kept in
# build-fuzz/artifacts/; copy it into tests/fuzz/regressions/<target>/ so
# that the ordinary test run replays it. Without clang it says so and skips.
#
#   tools/run_fuzz.sh [seconds per target, default 60] [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(scene_file chunk_reader loaders deform_engine clone_engine)

if ! command -v clang++ >/dev/null 2>&1; then
  echo "== fuzzing skipped: clang++ is not installed"
  exit 0
fi
jobs=${QN_FUZZ_JOBS:-$(nproc 2>/dev/null || echo 8)}
echo "== fuzzing build"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O2" \
  -DQN_FUZZ=ON -DQN_BUILD_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzzers

echo "== fuzzing: ${#targets[@]} targets for ${secs} s each, at once"
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
mkdir -p build-fuzz/artifacts build-fuzz/logs
pids=()
for t in "${targets[@]}"; do
  work=build-fuzz/corpus/$t
  mkdir -p "$work"
  for d in tests/fuzz/corpus/$t tests/fuzz/regressions/$t; do
    [ -d "$d" ] && cp -f "$d"/* "$work"/ 2>/dev/null || true
  done
  # -timeout bounds the time of one input: a slower one is a failure.
  build-fuzz/fuzz_$t "$work" -max_total_time="$secs" -timeout=30 -rss_limit_mb=2560 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix=build-fuzz/artifacts/$t- >build-fuzz/logs/$t.log 2>&1 &
  pids+=($!)
done
status=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  if wait "${pids[$i]}"; then result=ok; else result=FAILED; status=1; fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' build-fuzz/logs/$t.log | grep -o '[0-9]*$' || echo '?')
  cov=$(grep -E '^#[0-9]+.*cov:' build-fuzz/logs/$t.log | tail -1 | grep -oE 'cov: [0-9]+ ft: [0-9]+' || echo 'cov: ?')
  echo "$t: $result, $runs executions, $cov"
  if [ $result = FAILED ]; then grep -E 'ERROR|SUMMARY|fuzz check failed|Test unit written' build-fuzz/logs/$t.log | head -20; fi
done
exit $status
