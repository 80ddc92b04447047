#!/usr/bin/env bash
# Builds and runs every test: an optimised build, a debug build under
# AddressSanitizer and UndefinedBehaviorSanitizer, and a debug build under
# ThreadSanitizer (each halting on the first error).
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 8)
export ASAN_OPTIONS=${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

run() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs")
}

echo "== optimised build"
run build-release -DCMAKE_BUILD_TYPE=Release
echo "== sanitizer build"
run build-asan -DCMAKE_BUILD_TYPE=Debug -DQN_SANITIZE=ON -DQN_BUILD_BENCH=OFF
echo "== thread sanitizer build"
run build-tsan -DCMAKE_BUILD_TYPE=Debug -DQN_TSAN=ON -DQN_BUILD_BENCH=OFF
