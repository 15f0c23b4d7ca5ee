#!/usr/bin/env bash
# Builds everything and runs the whole test suite (what CI runs).
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/deps.sh
build=${FILIGREE_BUILD_DIR:-build}
# Tests never leave loopback: the update check of every hosted instance goes to
# a closed local port instead of the maker's server.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DFILIGREE_UPDATE_BASE_URL=https://127.0.0.1:9
cmake --build "$build" -j"$(nproc)"
# A second build with address, leak and undefined-behaviour sanitizers runs
# the framework, engine and editor tests (FILIGREE_SKIP_SANITIZERS=1 skips it).
if [ "${FILIGREE_SKIP_SANITIZERS:-0}" != 1 ]; then
  ./tools/sanitize.sh
fi
# Every test; editor tests need a display, everything else runs headless anyway.
xvfb-run -a -s "-screen 0 2560x1600x24" \
  ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 900
