#!/usr/bin/env bash
# tools/install.sh over a build folder configured for the tests before: the
# install's configure step leaves nothing of the loopback address in the cache
# or the build rules, and takes FILIGREE_UPDATE_BASE_URL from the environment
# when it is set. Only the configure step runs: a stand-in cmake ends the
# install at its build step. Scratch build folder, throw-away home. The
# install first runs tools/deps.sh, which changes nothing while the packages
# are in place (tools/test.sh installs them before it builds).
#   tests/install/address.sh SOURCE_DIR BUILD_DIR DEFAULT_ADDRESS
set -euo pipefail
source_dir=$1 built=$2 default=$3
loopback=https://127.0.0.1:9
work="$(mktemp -d "${TMPDIR:-/tmp}/filigree-install-XXXXXX")"
trap 'rm -rf "$work"' EXIT
scratch="$work/build"
mkdir -p "$scratch/fonts" "$work/bin" "$work/home"
# The main build's fonts, so that the scratch configure fetches none.
cp "$built"/fonts/*.ttf "$scratch/fonts/"
real_cmake="$(command -v cmake)"
cat > "$work/bin/cmake" <<SHIM
#!/bin/sh
[ "\$1" = --build ] && exit 42
exec "$real_cmake" "\$@"
SHIM
chmod +x "$work/bin/cmake"

failures=0
# expected address, then what the environment of the install holds
check() {
  local expected=$1 rc=0
  shift
  "$real_cmake" -S "$source_dir" -B "$scratch" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DFILIGREE_UPDATE_BASE_URL="$loopback" >"$work/log" 2>&1
  env -u FILIGREE_UPDATE_BASE_URL "$@" PATH="$work/bin:$PATH" FILIGREE_BUILD_DIR="$scratch" \
    HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
    "$source_dir/tools/install.sh" >>"$work/log" 2>&1 || rc=$?
  if [ "$rc" != 42 ]; then
    echo "FAIL (${*:-nothing set}): install.sh did not stop at its build step (exit $rc)"; cat "$work/log"; failures=$((failures + 1)); return
  fi
  local cached
  cached="$(sed -n 's/^FILIGREE_UPDATE_BASE_URL:STRING=//p' "$scratch/CMakeCache.txt")"
  if [ "$cached" != "$expected" ]; then
    echo "FAIL (${*:-nothing set}): the cache holds '$cached', not '$expected'"; failures=$((failures + 1))
  elif grep -q "127\.0\.0\.1:9" "$scratch/build.ninja"; then
    echo "FAIL (${*:-nothing set}): the build rules still hold $loopback"; failures=$((failures + 1))
  else
    echo "ok (${*:-nothing set}): $cached"
  fi
}

check "$default"
check "$default" FILIGREE_UPDATE_BASE_URL=
check https://updates.example.org/filigree FILIGREE_UPDATE_BASE_URL=https://updates.example.org/filigree
[ "$failures" = 0 ]
