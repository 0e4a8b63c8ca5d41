#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need.
# Quick when everything is present: apt is only touched for missing packages.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config lld
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libvorbis-dev libogg-dev
  libcereal-dev robin-map-dev libpng-dev libstb-dev
  libegl1 libgles2 libegl-mesa0 libgl1-mesa-dri libgles-dev libegl-dev
  fonts-noto-cjk
  googletest libgtest-dev libgmock-dev libbenchmark-dev
)
if [ "${1:-}" = "--test" ]; then
  # Fuzzing and sanitizer builds need clang and its runtimes.
  packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
log=$(mktemp)
if ! { $SUDO apt-get update -qq && \
       $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  tail -n 40 "$log"
  echo "setup: package installation failed" >&2
  exit 1
fi
rm -f "$log"
