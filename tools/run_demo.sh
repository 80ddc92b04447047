#!/usr/bin/env bash
# Builds the plug-in and runs its main job on the built-in example scene:
# a moulding strip and a row of posts along a closed path, merged into one
# mesh (written to molding.obj, or to the file given as the first argument).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install_deps.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release -j "$(nproc 2>/dev/null || echo 8)" --target morlex_demo
./build-release/morlex_demo --obj "${1:-molding.obj}"
