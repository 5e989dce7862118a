#!/usr/bin/env bash
# Peak resident memory of palomire-make against the number of frames it
# encodes: noise frames (every pixel and the palette new in every frame) at
# 320x200 into an FLI and at 320x400 into an FLC.
#
#   bench/make_memory.sh [BUILD_DIR] [COUNTS...]   (default build-bench, 10 100 1000)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-bench}
shift || true
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(10 100 1000)
max=0
for n in "${counts[@]}"; do [ "$n" -gt "$max" ] && max=$n; done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }

echo "palomire-make, peak resident (VmHWM, from /usr/bin/time), noise frames:"
printf '  %-12s %8s %12s %12s\n' size frames "peak" "file"
for kind in fli:200 flc:400; do
  ext=${kind%%:*}
  height=${kind##*:}
  mkdir -p "$work/$height"
  "$build/bench/palomire-noise-frames" "$work/$height" "$height" "$max"
  for n in "${counts[@]}"; do
    frames=()
    for i in $(seq 1 "$n"); do frames+=("$work/$height/$(printf '%05d' "$i").png"); done
    kb=$( { /usr/bin/time -f '%M' "$build/palomire-make" "$work/out.$ext" "${frames[@]}" \
      >/dev/null; } 2>&1 | tail -1)
    printf '  %-12s %8s %8s MiB %8s MiB\n' "320x$height $ext" "$n" "$(mib "$kb")" \
      "$(mib $(($(stat -c %s "$work/out.$ext") / 1024)))"
    rm -f "$work/out.$ext"
  done
done
