#!/usr/bin/env bash
# Peak resident memory: palomire-record playing each file (with --any-size
# for the pictures of their own size: 640x480 and the largest, 2048x2048),
# and palomire in its window under Xvfb beside mpv in a window of the same
# size, on the same file for the same time.
#
#   bench/memory.sh [BUILD_DIR]      (default build-bench)
#
# SECONDS_SHOWN (default 5): how long each window plays before its peak is read.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
shown=${SECONDS_SHOWN:-5}
files_dir=$build/bench-files

need=()
command -v mpv >/dev/null || need+=(mpv)
command -v Xvfb >/dev/null || need+=(xvfb)
command -v xdotool >/dev/null || need+=(xdotool)
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  echo "Installing ${need[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${need[@]}" >/dev/null
fi
mkdir -p "$files_dir"
[ -f "$files_dir/largest.flc" ] || "$build/bench/palomire-bench-files" "$files_dir"

mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

files=("$root/samples/demo.fli" "$root/samples/tall.flc" "$files_dir/large.flc")

echo "palomire-record, peak resident (VmHWM, from /usr/bin/time):"
for file in "${files[@]}" "$files_dir/vga640.flc" "$files_dir/largest.flc"; do
  any_size=()
  [ "$(od -An -tu2 -j8 -N2 "$file" | tr -d ' ')" = 320 ] || any_size=(--any-size)
  kb=$( { /usr/bin/time -f '%M' "$build/palomire-record" "$file" 0 --passes 20 "${any_size[@]}" \
    >/dev/null; } 2>&1 | tail -1)
  printf '  %-11s %6s MiB\n' "$(basename "$file")" "$(mib "$kb")"
done

# A private X server.
display=90
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
export DISPLAY=":$display"
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# Starts the command, lets it play, reads its peak resident set, stops it.
peak_kb() {
  "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep "$shown"
  local kb
  kb=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  echo "${kb:-0}"
}

echo "in a 960x720 window on Xvfb ($shown s of playing), peak resident (VmHWM):"
printf '  %-10s %12s %12s %8s\n' file palomire mpv ratio
for file in "${files[@]}"; do
  ours=$(peak_kb "$build/palomire" "$file")
  theirs=$(peak_kb mpv --vo=x11 --geometry=960x720 --video-aspect-override=4:3 --loop-file=inf \
    --really-quiet "$file")
  printf '  %-10s %8s MiB %8s MiB %7s\n' "$(basename "$file")" "$(mib "$ours")" "$(mib "$theirs")" \
    "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')"
done
