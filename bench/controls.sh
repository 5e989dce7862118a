#!/usr/bin/env bash
# The controls' figures: palomire-controls-bench (seeks over a 1000-frame
# file, a step back from its last frame, a step forward), then a paused
# player's wake-ups: context switches per second of all its threads and its
# CPU time, playing and then paused, in a window under Xvfb and in a tmux
# pane; and how soon a step shows in the window (palomire-step-latency).
#
#   bench/controls.sh [BUILD_DIR] [FILE]     (default build, samples/demo.fli)
#
# SECONDS_EACH (default 5): how long each state is measured.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
file=$(realpath "${2:-$root/samples/demo.fli}")
seconds=${SECONDS_EACH:-5}
work=$(mktemp -d)
xvfb=
player=
cleanup() {
  if [ -n "$player" ]; then kill "$player" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
  tmux -S "$work/tmux.sock" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cmake --build "$build" --target palomire palomire-controls-bench palomire-step-latency >/dev/null
"$build/bench/palomire-controls-bench"
echo

# usage PID: context switches and CPU nanoseconds of every thread of PID.
usage() {
  local switches=0 cpu=0 task
  for task in /proc/"$1"/task/*; do
    switches=$((switches + $(awk '/ctxt_switches/ { s += $2 } END { print s }' "$task/status")))
    cpu=$((cpu + $(cut -d' ' -f1 "$task/schedstat")))
  done
  echo "$switches $cpu"
}

# measure NAME PID: context switches per second and CPU share over $seconds.
measure() {
  local before after
  before=$(usage "$2")
  sleep "$seconds"
  after=$(usage "$2")
  awk -v n="$1" -v b="$before" -v a="$after" -v s="$seconds" 'BEGIN {
    split(b, x, " "); split(a, y, " ");
    printf "%-34s %10.1f switches/s %8.2f%% CPU\n", n, (y[1] - x[1]) / s, 100 * (y[2] - x[2]) / (s * 1e9) }'
}

echo "File: $file, $seconds s each"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
while [ ! -s "$work/display" ]; do sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
"$build/palomire" --controls "$file" &
player=$!
window=
while [ -z "$window" ]; do window=$(xdotool search --name "$(basename "$file")" 2>/dev/null | head -1 || true); sleep 0.1; done
sleep 1
measure "window, playing" "$player"
xdotool windowfocus --sync "$window" key space
sleep 0.5
measure "window, paused" "$player"
xdotool windowfocus --sync "$window" key q
wait "$player" || true
player=
echo
"$build/bench/palomire-step-latency" "$build/palomire" 20
echo
kill "$xvfb"
wait "$xvfb" 2>/dev/null || true
xvfb=
unset DISPLAY

socket=$work/tmux.sock
tmux -S "$socket" -f /dev/null new-session -d -x 120 -y 45 \
  "unset DISPLAY WAYLAND_DISPLAY; export COLORTERM=truecolor; echo \$\$ > $work/pid; exec $build/palomire --controls '$file'"
while [ ! -s "$work/pid" ]; do sleep 0.1; done
pane=$(cat "$work/pid")
sleep 1
measure "terminal (tmux 120x45), playing" "$pane"
tmux -S "$socket" send-keys Space
sleep 0.5
measure "terminal (tmux 120x45), paused" "$pane"
tmux -S "$socket" send-keys q
