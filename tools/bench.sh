#!/bin/sh
# Builds and runs the speed benchmark of the whole processor (not part of CI).
# Usage: tools/bench.sh [seconds of audio per case, default 5]
set -e
cd "$(dirname "$0")/.."
# The measured instances never leave this machine: their update check goes to a closed local port.
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DFILIGREE_UPDATE_BASE_URL=https://127.0.0.1:9 >/dev/null
cmake --build build-bench -j4 --target filigree_bench
./build-bench/bench/filigree_bench "${1:-5}"
