#!/usr/bin/env bash
# Decoding throughput, side by side: palomire-record at speed 0 (no waiting,
# the whole picture copied to video memory after every chunk) against
# ffmpeg's FLIC decoder writing to the null muxer, on the same frames. Files
# of other sizes than the DOS program's (vga640.flc, 640x480) are played with
# --any-size.
#
#   bench/throughput.sh [BUILD_DIR]      (default build-bench)
#
# FRAMES (default 100000): frames each program decodes per file, at least;
# the passes are worked out from the file's frame count. RUNS (default 3):
# runs of each program per file; the fastest counts.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
frames_wanted=${FRAMES:-100000}
runs=${RUNS:-3}
record=$build/palomire-record
files_dir=$build/bench-files

if ! command -v ffmpeg >/dev/null; then
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  echo "Installing ffmpeg"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq ffmpeg >/dev/null
fi
[ -x "$record" ] || { echo "no $record: build first" >&2; exit 1; }

mkdir -p "$files_dir"
[ -f "$files_dir/vga640.flc" ] || "$build/bench/palomire-bench-files" "$files_dir"

files=()
for name in demo.fli tall.flc; do
  if [ -f "$root/samples/$name" ]; then
    files+=("$root/samples/$name")
  else
    echo "samples/$name missing: using the benchmark's stand-in $files_dir/$name"
    files+=("$files_dir/$name")
  fi
done
files+=("$files_dir/large.flc" "$files_dir/vga640.flc")

source "$root/bench/best_run.sh"

fps() { awk -v f="$1" -v ns="$2" 'BEGIN { printf "%.0f", f / (ns / 1e9) }'; }

echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "ffmpeg: $(ffmpeg -hide_banner -version | head -1)"
printf '%-10s %7s %9s %9s %10s %9s %10s %7s\n' file passes frames palomire_s palomire_fps ffmpeg_s ffmpeg_fps ratio
for file in "${files[@]}"; do
  per_pass=$(od -An -tu2 -j6 -N2 "$file" | tr -d ' ')
  passes=$(((frames_wanted + per_pass - 1) / per_pass))
  ours_frames=$((passes * per_pass))
  any_size=()
  [ "$(od -An -tu2 -j8 -N2 "$file" | tr -d ' ')" = 320 ] || any_size=(--any-size)
  ours_ns=$(best_ns "$record" "$file" 0 --passes "$passes" "${any_size[@]}")
  # ffmpeg also decodes the ring frame of every pass: it says how many it did.
  theirs_frames=$(ffmpeg -nostdin -hide_banner -loglevel error -stats -stream_loop $((passes - 1)) \
    -i "$file" -f null - 2>&1 | tr '\r' '\n' | grep -o 'frame= *[0-9]*' | tail -1 | tr -dc 0-9)
  theirs_ns=$(best_ns ffmpeg -nostdin -loglevel error -stream_loop $((passes - 1)) -i "$file" -f null -)
  ours_fps=$(fps "$ours_frames" "$ours_ns")
  theirs_fps=$(fps "$theirs_frames" "$theirs_ns")
  printf '%-10s %7d %9d %9.2f %10d %9.2f %10d %6.2fx\n' "$(basename "$file")" "$passes" \
    "$ours_frames" "$(awk -v n="$ours_ns" 'BEGIN{print n/1e9}')" "$ours_fps" \
    "$(awk -v n="$theirs_ns" 'BEGIN{print n/1e9}')" "$theirs_fps" \
    "$(awk -v a="$ours_fps" -v b="$theirs_fps" 'BEGIN{print a/b}')"
done
