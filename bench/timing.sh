#!/usr/bin/env bash
# Pacing on the real-time clock (palomire-record --realtime): intervals
# between presentations against Speed ticks, for a few speeds.
#
#   bench/timing.sh [BUILD_DIR]      (default build-bench)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
timing=$build/bench/palomire-timing

"$timing" "$root/samples/tall.flc" 1 --presentations 1000
"$timing" "$root/samples/tall.flc" 5 --presentations 500
"$timing" "$root/samples/demo.fli" 1 --presentations 300  # FLI: 14 ms
