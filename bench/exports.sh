#!/usr/bin/env bash
# The recorder's exports and the thumbnailer, side by side with ffmpeg: the
# time and size of palomire-record --gif against ffmpeg writing a GIF of the
# same file, the size of --webp, and the time of palomire-thumbnail, on the
# samples and a 122-frame 320x200 FLC (bench-files/scene.flc).
#
#   bench/exports.sh [BUILD_DIR]      (default build-bench)
#
# RUNS (default 5): runs of each command per file; the fastest counts.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
runs=${RUNS:-5}
record=$build/palomire-record
thumbnail=$build/palomire-thumbnail
files_dir=$build/bench-files
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

command -v ffmpeg >/dev/null || { echo "ffmpeg is needed (make bench installs it)" >&2; exit 1; }
[ -x "$record" ] && [ -x "$thumbnail" ] || { echo "no $record or $thumbnail: build first" >&2; exit 1; }
mkdir -p "$files_dir"
[ -f "$files_dir/scene.flc" ] || "$build/bench/palomire-bench-files" "$files_dir"

files=()
for name in demo.fli tall.flc; do
  if [ -f "$root/samples/$name" ]; then files+=("$root/samples/$name"); else files+=("$files_dir/$name"); fi
done
files+=("$files_dir/scene.flc")

source "$root/bench/best_run.sh"

# Fastest of $runs runs of the command, in milliseconds.
best_ms() { awk -v n="$(best_ns "$@")" 'BEGIN { printf "%.1f", n / 1e6 }'; }

echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "ffmpeg: $(ffmpeg -hide_banner -version | head -1)"
printf '%-10s %6s | %8s %9s %6s | %9s %9s | %9s %6s | %8s\n' file frames gif_ms ffmpeg_ms ratio \
  gif_bytes ffmpeg_b webp_bytes /gif thumb_ms
for file in "${files[@]}"; do
  frames=$(od -An -tu2 -j6 -N2 "$file" | tr -d ' ')
  ours=$(best_ms "$record" "$file" --gif "$work/ours.gif")
  theirs=$(best_ms ffmpeg -nostdin -v error -y -i "$file" "$work/theirs.gif")
  "$record" "$file" --webp "$work/ours.webp"
  thumb=$(best_ms "$thumbnail" "$file" "$work/thumb.png")
  gif_bytes=$(stat -c %s "$work/ours.gif")
  webp_bytes=$(stat -c %s "$work/ours.webp")
  printf '%-10s %6d | %8s %9s %5.2fx | %9d %9d | %9d %5.2fx | %8s\n' "$(basename "$file")" "$frames" \
    "$ours" "$theirs" "$(awk -v a="$ours" -v b="$theirs" 'BEGIN{print a/b}')" \
    "$gif_bytes" "$(stat -c %s "$work/theirs.gif")" "$webp_bytes" \
    "$(awk -v a="$webp_bytes" -v b="$gif_bytes" 'BEGIN{print a/b}')" "$thumb"
done
