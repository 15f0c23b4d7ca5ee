#!/usr/bin/env bash
# Builds everything and runs the whole test suite (what CI runs).
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/deps.sh
build=${FILIGREE_BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j"$(nproc)"
# Editor tests need a display; everything else runs headless anyway.
xvfb-run -a -s "-screen 0 2560x1600x24" \
  ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 900
