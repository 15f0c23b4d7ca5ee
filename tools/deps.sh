#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (idempotent).
set -euo pipefail
packages=(build-essential cmake ninja-build pkg-config git ccache
  juce-modules-source libfmt-dev libgtest-dev libgmock-dev libbenchmark-dev
  libx11-dev libfreetype-dev libpng-dev libjpeg-dev zlib1g-dev libcurl4-openssl-dev
  libflac-dev libvorbis-dev libogg-dev libasound2-dev
  xvfb xauth fonts-jura ardour python3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
# Fonts come from the npm registry at build time: npm ships with the machine's Node.js.
command -v npm >/dev/null || { echo "npm is needed to fetch the fonts" >&2; exit 1; }
