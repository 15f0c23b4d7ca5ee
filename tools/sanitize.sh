#!/usr/bin/env bash
# Builds the framework, engine and editor tests with address, leak and
# undefined-behaviour sanitizers and runs them. Reports from inside JUCE are
# listed but only reports that point into this tree fail the run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${FILIGREE_SANITIZE_BUILD_DIR:-build-asan}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFILIGREE_SANITIZE=ON \
  -DFILIGREE_UPDATE_BASE_URL=https://127.0.0.1:9 >/dev/null
cmake --build "$build" -j"$(nproc)" --target filigree_pak filigree_framework_tests filigree_engine_tests filigree_editor_tests

supp="$PWD/tests/sanitizer"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS="suppressions=$supp/lsan.supp"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=0:suppressions=$supp/ubsan.supp"
log=$(mktemp)
status=0
run() {
  echo "== $*"
  if ! "$@" >"$log" 2>&1; then status=1; tail -60 "$log"; fi
  # Undefined behaviour in our own sources fails the run even when the tests pass.
  if grep -E "runtime error" "$log" | grep -v "^/usr/" | grep -q .; then
    status=1; grep -E "runtime error" "$log" | grep -v "^/usr/"
  fi
  grep -E "PASSED|FAILED" "$log" | tail -2
}
run "$build/tests/filigree_framework_tests"
run "$build/tests/filigree_engine_tests"
# OpenGL cases are left out: Mesa's driver is unloaded before the leak check,
# so what it keeps cannot be told apart from a leak.
run xvfb-run -a -s "-screen 0 2560x1600x24" "$build/tests/filigree_editor_tests" --gtest_filter='-*OpenGL*'
rm -f "$log"
exit $status
