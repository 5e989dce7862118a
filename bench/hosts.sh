#!/usr/bin/env bash
# The hosts against mpv, side by side on the same file: CPU time per second
# of wall time, context switches (all threads, from /proc/PID/task/*/status)
# per second and per frame, and peak resident memory of
#   - palomire in a window under Xvfb vs mpv --vo=x11 in a window of the
#     same size (1280x960, the picture at 4:3);
#   - palomire's terminal host vs mpv --vo=tct in the same tmux pane, with
#     the bytes each sent to the terminal per second;
# then the terminal picture itself: half blocks against libchafa, bytes per
# frame and picture error (bench/hosts/terminal_picture.cpp).
#
#   bench/hosts.sh [BUILD_DIR] [FILE]     (default build, samples/demo.fli)
#
# FILE is played at about 18 frames a second, a common pace of real FLIs:
# FLI files get speed 4 (4/70 s), FLC files 55 ms, written into a copy's
# header so both players take it. SECONDS_EACH (default 10): how long each
# program is measured, after a second to start.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
file=$(realpath "${2:-$root/samples/demo.fli}")
seconds=${SECONDS_EACH:-10}
work=$(mktemp -d)
xvfb=
# Under `set -e` a failing command here would end the trap early, with status
# 1 and the folder left behind: Xvfb may be gone already, tmux never started.
cleanup() {
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  tmux -S "$work/tmux.sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

need=()
command -v mpv >/dev/null || need+=(mpv)
command -v tmux >/dev/null || need+=(tmux)
command -v xvfb-run >/dev/null || need+=(xvfb xauth)
[ -x /usr/bin/time ] || need+=(time)
pkg-config --exists chafa 2>/dev/null || need+=(libchafa-dev)
if [ ${#need[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  echo "Installing: ${need[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${need[@]}" >/dev/null
fi
cmake --build "$build" --target palomire palomire-record >/dev/null
player=$(realpath "$build/palomire")

# The file at about 18 frames a second: the speed field at offset 16.
paced=$work/$(basename "$file")
cp "$file" "$paced"
magic=$(od -An -tx2 -j4 -N2 "$paced" | tr -d ' ')
if [ "$magic" = af11 ]; then
  printf '\x04\x00\x00\x00' | dd of="$paced" bs=1 seek=16 conv=notrunc 2>/dev/null
  frame_ms=$(awk 'BEGIN { print 4000 / 70 }')
else
  printf '\x37\x00\x00\x00' | dd of="$paced" bs=1 seek=16 conv=notrunc 2>/dev/null
  frame_ms=55
fi

# sample PID: "CPU-ticks context-switches seconds" of the process now.
sample() {
  local ticks switches
  ticks=$(awk '{ print $14 + $15 }' "/proc/$1/stat")
  switches=$(cat /proc/"$1"/task/*/status 2>/dev/null | awk '/ctxt_switches/ { s += $2 } END { print s }')
  echo "$ticks $switches $(date +%s.%N)"
}

# report NAME BEFORE AFTER RSS_KB [BYTES]: one line of figures.
report() {
  local name=$1 before=$2 after=$3 rss=$4 bytes=${5:-}
  awk -v n="$name" -v b="$before" -v a="$after" -v m="$rss" -v hz="$(getconf CLK_TCK)" \
    -v f="$frame_ms" -v bytes="$bytes" 'BEGIN {
      split(b, x, " "); split(a, y, " "); w = y[3] - x[3]
      cs = (y[2] - x[2]) / w
      printf "%-40s %8.1f%% %9.0f %9.1f %9.1f MB", n, 100 * (y[1] - x[1]) / hz / w, cs,
        cs * f / 1000, m / 1024
      if (bytes != "") printf " %10.0f", bytes / w
      printf "\n" }'
}

# measure NAME COMMAND...: runs COMMAND, measures it for $seconds after a
# second of start-up, and ends it with SIGTERM.
measure() {
  local name=$1
  shift
  "$@" >/dev/null 2>&1 &
  local pid=$!
  sleep 1
  local before after rss
  before=$(sample $pid)
  sleep "$seconds"
  after=$(sample $pid)
  rss=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")
  kill -TERM $pid
  wait $pid 2>/dev/null || true
  report "$name" "$before" "$after" "$rss"
}

echo "File: $file at one frame every $frame_ms ms, $seconds s each"
echo
printf "%-40s %9s %9s %9s %12s\n" "window under Xvfb (1600x1200)" "CPU" "switch/s" "per frame" \
  "peak RSS"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
while [ ! -s "$work/display" ]; do sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
measure "palomire (1280x960 window)" "$player" "$paced"
measure "mpv --vo=x11 --geometry=1280x960" mpv --no-config --really-quiet --no-audio \
  --vo=x11 --geometry=1280x960 --video-aspect-override=4:3 --loop=inf "$paced"
kill $xvfb
wait $xvfb 2>/dev/null || true
xvfb=
unset DISPLAY

# The terminal: a detached tmux pane of 120x45, no display.
echo
printf "%-40s %9s %9s %9s %12s %10s\n" "terminal (tmux pane 120x45)" "CPU" "switch/s" "per frame" \
  "peak RSS" "bytes/s"
terminal_run() {
  local name=$1
  shift
  local socket=$work/tmux.sock
  printf '%q ' "$@" >"$work/cmd"
  cat >"$work/pane.sh" <<SCRIPT
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
export COLORTERM=truecolor
while [ ! -e "$work/go" ]; do sleep 0.05; done
echo \$\$ >"$work/pid"
exec $(cat "$work/cmd")
SCRIPT
  rm -f "$work/go" "$work/pid" "$work/bytes"
  tmux -S "$socket" -f /dev/null new-session -d -x 120 -y 45 "bash $work/pane.sh"
  tmux -S "$socket" pipe-pane -o "cat > $work/bytes"
  touch "$work/go"
  while [ ! -s "$work/pid" ]; do sleep 0.05; done
  local pid
  pid=$(cat "$work/pid")
  sleep 1
  local before after rss bytes0 bytes1
  before=$(sample "$pid")
  bytes0=$(stat -c %s "$work/bytes" 2>/dev/null || echo 0)
  sleep "$seconds"
  after=$(sample "$pid")
  bytes1=$(stat -c %s "$work/bytes" 2>/dev/null || echo 0)
  rss=$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")
  kill -TERM "$pid"
  while kill -0 "$pid" 2>/dev/null; do sleep 0.05; done
  tmux -S "$socket" kill-server 2>/dev/null || true
  report "$name" "$before" "$after" "$rss" $((bytes1 - bytes0))
}
terminal_run "palomire (terminal host)" "$player" "$paced"
terminal_run "mpv --vo=tct" mpv --no-config --really-quiet --no-audio --vo=tct --loop=inf "$paced"

# The picture in the terminal, frame by frame.
echo
"$build/palomire-record" "$file" --frames "$work/frames" >/dev/null
c++ -O2 -std=c++20 -I"$root/src" "$root/bench/hosts/terminal_picture.cpp" \
  "$root/src/terminal/terminal_cells.cpp" "$root/src/terminal/cell_painter.cpp" \
  "$root/src/machine/vga_rgba.cpp" "$root/src/png/png_io.cpp" \
  $(pkg-config --cflags --libs chafa libpng) -o "$work/terminal_picture"
"$work/terminal_picture" "$work/frames" 80x24 120x45 200x60
