#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the samples need, when
# they are missing. apt-get as root, through sudo otherwise.
# `install-deps.sh play`: only what building and running the player needs,
# quietly, without the test suites' packages and npm modules.
set -euo pipefail
only_play=false
[ "${1:-}" = play ] && only_play=true

# Building the commands.
packages=(build-essential cmake pkg-config libsdl2-dev libpng-dev libgif-dev libwebp-dev)
if ! $only_play; then
  packages+=(
    libx11-dev libgtest-dev libgmock-dev libbenchmark-dev
    clang lld libclang-rt-dev llvm
    xvfb xauth xdotool x11-apps imagemagick tmux
    dpkg-dev file lintian desktop-file-utils libxml2-utils shared-mime-info libglib2.0-bin
    mandoc groff-base
    ffmpeg  # the outside decoder tests/crosscheck compares the player with (also make bench and the GIF tests)
    emscripten chromium-headless-shell
  )
  command -v npm >/dev/null || packages+=(npm)  # Debian's, where the machine's Node.js has none
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
fi

$only_play && exit 0

# The browser tests' driver (Node.js and npm come with the machine): the npm
# packages its lockfile pins, installed again when the lockfile changes.
web_tests="$(cd "$(dirname "$0")/../tests/web" && pwd)"
if [ ! -f "$web_tests/node_modules/.package-lock.json" ] ||
   [ "$web_tests/package-lock.json" -nt "$web_tests/node_modules/.package-lock.json" ]; then
  echo "Installing the npm packages of tests/web"
  (cd "$web_tests" && npm ci --no-audit --no-fund --loglevel=error)
fi
