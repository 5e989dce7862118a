#!/usr/bin/env bash
# make-samples.sh BUILD_DIR: renders the demo frames, writes samples/demo.fli
# (320x200 FLI) and samples/tall.flc (320x400 FLC, the rainbow's colours
# cycling), checks that the recorder plays back exactly the rendered frames,
# rewrites the golden per-frame checksums in tests/samples/golden/ and the
# README's picture, docs/demo.gif.
# The same build makes the same bytes every run.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: scripts/make-samples.sh BUILD_DIR" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)

cmake --build "$build" --target palomire-render-demo palomire-make palomire-record test_samples \
  -j "$(nproc)" >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# make_sample NAME SPEED_MS RENDER_OPTIONS...
make_sample() {
  local name=$1 speed=$2
  shift 2
  "$build/palomire-render-demo" "$work/$name/rendered" "$@"
  "$build/palomire-make" "$root/samples/$name" "$work/$name/rendered"/*.png --speed "$speed"
  # One pass through the player: the recorder writes its PNGs as the renderer
  # does, with the same indices and 8-bit palette, so every file is identical.
  "$build/palomire-record" "$root/samples/$name" --passes 1 --frames "$work/$name/played"
  local rendered played
  rendered=$(ls "$work/$name/rendered" | wc -l)
  played=$(ls "$work/$name/played" | wc -l)
  if [ "$rendered" -ne "$played" ]; then
    echo "make-samples: $name played $played frames of $rendered" >&2
    exit 1
  fi
  for png in "$work/$name/rendered"/*.png; do
    if ! cmp -s "$png" "$work/$name/played/$(basename "$png")"; then
      echo "make-samples: $name frame $(basename "$png" .png) plays differently" >&2
      exit 1
    fi
  done
  echo "samples/$name: $rendered frames, $(stat -c %s "$root/samples/$name") bytes"
}

mkdir -p "$root/samples"
make_sample demo.fli 70 --height 200 --frames 90
make_sample tall.flc 60 --height 400 --frames 64 --palette-cycle

"$build/palomire-record" "$root/samples/demo.fli" --gif "$root/docs/demo.gif"
echo "docs/demo.gif: $(stat -c %s "$root/docs/demo.gif") bytes"

PALOMIRE_UPDATE_GOLDEN=1 "$build/tests/test_samples" \
  --gtest_filter='*Sample.FramesMatchTheGoldenChecksums*' >/dev/null
echo "tests/samples/golden: checksums rewritten"
