#!/usr/bin/env bash
# The hosts against mpv, side by side on the same file: CPU time per second
# of wall time and peak resident memory of
#   - palomire in a window under Xvfb vs mpv --vo=x11 in a window of the
#     same size (960x720, the picture at 4:3);
#   - palomire's terminal host vs mpv --vo=tct in the same tmux pane, with
#     the bytes each sent to the terminal per second;
# then the terminal picture itself: half blocks against libchafa, bytes per
# frame and picture error (bench/hosts/terminal_picture.cpp).
#
#   bench/hosts.sh [BUILD_DIR] [FILE]     (default build, samples/demo.fli)
#
# SECONDS_EACH (default 10): how long each program plays.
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

# measure NAME COMMAND...: runs COMMAND for $seconds, ended by SIGTERM, and
# prints user+system CPU per wall second and the peak resident set.
measure() {
  local name=$1
  shift
  /usr/bin/time -o "$work/time" -f "%U %S %e %M" timeout -s TERM "$seconds" "$@" \
    >/dev/null 2>&1 || true
  read -r user sys wall rss < <(tail -n 1 "$work/time")
  awk -v n="$name" -v u="$user" -v s="$sys" -v w="$wall" -v m="$rss" \
    'BEGIN { printf "%-40s %8.1f%% %9.1f MB\n", n, 100 * (u + s) / w, m / 1024 }'
}

echo "File: $file, $seconds s each"
echo
printf "%-40s %9s %12s\n" "window under Xvfb (1280x1024)" "CPU" "peak RSS"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
while [ ! -s "$work/display" ]; do sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
measure "palomire (960x720 window)" "$player" "$file"
measure "mpv --vo=x11 --geometry=960x720" mpv --no-config --really-quiet --no-audio \
  --vo=x11 --geometry=960x720 --video-aspect-override=4:3 --loop=inf "$file"
kill $xvfb
wait $xvfb 2>/dev/null || true
xvfb=
unset DISPLAY

# The terminal: a detached tmux pane of 120x45, no display.
echo
printf "%-40s %9s %12s %12s\n" "terminal (tmux pane 120x45)" "CPU" "peak RSS" "bytes/s"
terminal_run() {
  local name=$1
  shift
  local socket=$work/tmux.sock
  printf '%q ' "$@" >"$work/cmd"
  cat >"$work/pane.sh" <<SCRIPT
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
export COLORTERM=truecolor
while [ ! -e "$work/go" ]; do sleep 0.05; done
/usr/bin/time -o "$work/time" -f "%U %S %e %M" timeout --foreground -s TERM $seconds $(cat "$work/cmd")
touch "$work/done"
exec sleep 600
SCRIPT
  rm -f "$work/go" "$work/done" "$work/bytes"
  tmux -S "$socket" -f /dev/null new-session -d -x 120 -y 45 "bash $work/pane.sh"
  tmux -S "$socket" pipe-pane -o "cat > $work/bytes"
  touch "$work/go"
  for _ in $(seq $(((seconds + 30) * 5))); do
    [ -e "$work/done" ] && break
    sleep 0.2
  done
  tmux -S "$socket" kill-server
  read -r user sys wall rss < <(tail -n 1 "$work/time")
  local bytes
  bytes=$(stat -c %s "$work/bytes")
  awk -v n="$name" -v u="$user" -v s="$sys" -v w="$wall" -v m="$rss" -v b="$bytes" \
    'BEGIN { printf "%-40s %8.1f%% %9.1f MB %10.0f\n", n, 100 * (u + s) / w, m / 1024, b / w }'
}
terminal_run "palomire (terminal host)" "$player" "$file"
terminal_run "mpv --vo=tct" mpv --no-config --really-quiet --no-audio --vo=tct --loop=inf "$file"

# The picture in the terminal, frame by frame.
echo
"$build/palomire-record" "$file" --frames "$work/frames" >/dev/null
c++ -O2 -std=c++20 -I"$root/src" "$root/bench/hosts/terminal_picture.cpp" \
  "$root/src/host/terminal_cells.cpp" "$root/src/host/cell_painter.cpp" \
  "$root/src/machine/vga_rgba.cpp" "$root/src/png/png_io.cpp" \
  $(pkg-config --cflags --libs chafa libpng) -o "$work/terminal_picture"
"$work/terminal_picture" "$work/frames" 80x24 120x45 200x60
