#!/bin/sh
# Installs the peer effects (Debian packages) and the LADSPA header, builds
# the side-by-side benchmark and runs it. Not part of CI.
# Usage: tools/bench-compare.sh [benchmark options, e.g. --seconds 20 --only reverb]
set -e
cd "$(dirname "$0")/.."
if [ "$(id -u)" = 0 ]; then sudo=; else sudo=sudo; fi
peers="calf-plugins dragonfly-reverb-lv2 caps tap-plugins ladspa-sdk"
$sudo apt-get install -y -q $peers >/dev/null || { $sudo apt-get update -q && $sudo apt-get install -y -q $peers >/dev/null; }
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j4 --target filigree_compare_bench
# The LADSPA host reports each module it loads on stderr.
./build-bench/bench/filigree_compare_bench "$@" 2>build-bench/bench-compare.log
