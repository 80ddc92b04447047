#!/usr/bin/env bash
# Installs the Debian packages the build needs (when run as root with apt).
set -euo pipefail
if command -v apt-get >/dev/null 2>&1 && [ "$(id -u)" = 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends \
    cmake g++ ninja-build python3 libgtest-dev libgmock-dev libbenchmark-dev \
    nlohmann-json3-dev libtinyobjloader-dev libstb-dev fonts-dejavu-core clang libclang-rt-14-dev libtsan2 >/dev/null
fi
