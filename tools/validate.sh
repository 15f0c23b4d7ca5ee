#!/usr/bin/env bash
# Runs filigree-host --validate on a built bundle inside a throw-away home:
# the resource folder holds the build's archive and presets, and the settings
# turn the update check off. Extra arguments go to filigree-host (--seed N,
# --long-seconds S, --skip-editor). FILIGREE_VST3_BUNDLE names another bundle.
#   tools/validate.sh [BUILD_DIR] [filigree-host options]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
[ $# -gt 0 ] && shift
host="$build/filigree-host"
bundle="${FILIGREE_VST3_BUNDLE:-$build/filigree_artefacts/Release/VST3/filigree.vst3}"
[ -x "$host" ] || { echo "no $host: build first" >&2; exit 2; }
[ -d "$bundle" ] || { echo "no $bundle: build first" >&2; exit 2; }

home="$(mktemp -d "${TMPDIR:-/tmp}/filigree-validate-XXXXXX")"
trap 'rm -rf "$home"' EXIT
resources="$home/data/stillwater/filigree"
mkdir -p "$resources" "$home/home" "$home/config/stillwater/filigree"
if [ -f "$build/resources/filigree.pak" ]; then
  cp "$build/resources/filigree.pak" "$resources/"
else
  "$host" --make-minimal-pak "$resources/filigree.pak" >/dev/null
fi
cp "$root/resources/filigree.presets" "$resources/"
cat > "$home/config/stillwater/filigree/filigree.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<PROPERTIES>
  <VALUE name="update_check" val="0"/>
</PROPERTIES>
XML

HOME="$home/home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
  XDG_DATA_DIRS="$home/nodata" XDG_CACHE_HOME="$home/cache" \
  "$host" --validate "$bundle" "$@"
