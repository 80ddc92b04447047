#!/usr/bin/env bash
# A long fuzzing run: every target (or the ones named) at once for an hour
# each (or the given seconds), building on the corpus earlier runs left in
# build-fuzz/corpus/. Figures and failures as tools/run_fuzz.sh prints them;
# full logs in build-fuzz/logs/.
#
#   tools/fuzz_long.sh [seconds per target, default 3600] [target ...]
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-3600}
shift || true
exec bash tools/run_fuzz.sh "$secs" "$@"
