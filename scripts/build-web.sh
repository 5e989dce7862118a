#!/usr/bin/env bash
# Builds the web page with Emscripten into DIR (default build-web): the page
# itself lands in DIR/page, palomire-record for Node.js in DIR.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:-$root/build-web}"
jobs="${JOBS:-4}"
# Debian's emcc runs its JavaScript tools with the system's Node.js, which
# finds Debian's packages of them only here.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
if [ ! -f "$dir/CMakeCache.txt" ]; then
  emcmake cmake -S "$root/src/web" -B "$dir" >/dev/null
fi
cmake --build "$dir" -j "$jobs"
