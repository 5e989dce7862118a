#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the samples need, when
# they are missing. apt-get as root, through sudo otherwise.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libsdl2-dev libpng-dev libx11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang lld libclang-rt-dev llvm
  xvfb xauth xdotool x11-apps imagemagick tmux
  dpkg-dev file lintian desktop-file-utils libxml2-utils shared-mime-info libglib2.0-bin
  mandoc groff-base
  ffmpeg  # the outside decoder tests/crosscheck compares the player with (also make bench)
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
