# Sourced by the benchmark scripts: the fastest of $runs runs of a command.

now_ns() { date +%s%N; }

# Fastest of $runs runs of the command, its output thrown away, in nanoseconds.
best_ns() {
  local best=0 start end t
  for ((r = 0; r < runs; r++)); do
    start=$(now_ns)
    "$@" >/dev/null 2>&1
    end=$(now_ns)
    t=$((end - start))
    if [ "$best" -eq 0 ] || [ "$t" -lt "$best" ]; then best=$t; fi
  done
  echo "$best"
}
