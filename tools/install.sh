#!/usr/bin/env bash
# Builds filigree, installs the bundle into ~/.vst3 and the resource files
# into the resource folder, then renders a demo signal through the installed
# bundle with filigree-host.
set -euo pipefail
cd "$(dirname "$0")/.."
./tools/deps.sh
build=${FILIGREE_BUILD_DIR:-build}
# The maker's address is set on every run, so that an address the build folder
# was configured with before (tools/test.sh points it at a closed local port)
# never reaches the installed bundle: FILIGREE_UPDATE_BASE_URL from the
# environment when set, else the build's default.
if [ -n "${FILIGREE_UPDATE_BASE_URL:-}" ]; then
  address=(-DFILIGREE_UPDATE_BASE_URL="$FILIGREE_UPDATE_BASE_URL")
else
  address=(-UFILIGREE_UPDATE_BASE_URL)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "${address[@]}"
cmake --build "$build" -j"$(nproc)"

host="$build/filigree-host"
bundle="$HOME/.vst3/filigree.vst3"
resources="${XDG_DATA_HOME:-$HOME/.local/share}/stillwater/filigree"

# The bundle: replaced as a whole, so no file of an older build stays behind.
mkdir -p "$HOME/.vst3"
rm -rf "$bundle.new"
cp -a "$build/filigree_artefacts/Release/VST3/filigree.vst3" "$bundle.new"
rm -rf "$bundle"
mv "$bundle.new" "$bundle"
echo "installed $bundle"

# The resource files: the built archive and presets when the build makes
# them; until then a minimal archive without images keeps the plug-in audible.
mkdir -p "$resources"
for file in filigree.pak filigree.presets; do
  if [ -f "$build/resources/$file" ]; then
    install -m 0644 "$build/resources/$file" "$resources/$file"
    echo "installed $resources/$file"
  fi
done
if [ ! -f "$resources/filigree.pak" ]; then
  "$host" --make-minimal-pak "$resources/filigree.pak" >/dev/null
  echo "installed $resources/filigree.pak (minimal placeholder, no images)"
fi

# The demo: a sweep through the installed bundle, with the chorus and reverb in.
demo="$build/demo.wav"
"$host" "$bundle" --layout stereo --signal sweep --seconds 4 --amplitude 0.5 \
  --set chorus.mix=50 --set reverb.mix=30 --output "$demo" > "$build/demo.txt"
grep -E '^(plugin\.(name|version|latency)|param\.count|bypass\.name|render\.(rate|frames|output)|out\.(peak|rms|silent)|result)=' "$build/demo.txt"
echo "demo rendered through $bundle: $demo (full report in $build/demo.txt)"
