#!/usr/bin/env bash
# Runs the libFuzzer targets built in BUILD (make fuzz-build).
#
#   fuzz/run-fuzzers.sh BUILD long [TARGET...]
#       Each target in turn for FUZZ_SECONDS (default 600) on FUZZ_JOBS
#       processes (default: all cores). The corpus grows in BUILD/fuzz-corpus/T
#       and is kept for the next run; crashes go to BUILD/fuzz-artifacts/T/.
#   fuzz/run-fuzzers.sh BUILD ci [TARGET...]
#       Each target once, from its seeds and saved regressions, for a fixed
#       number of runs with a fixed seed (-seed=1), no timed corpus reload and
#       a fixed address layout, so the same inputs run every time; two targets
#       at a time (FUZZ_JOBS).
#       Fails when any target crashes.
#   fuzz/run-fuzzers.sh BUILD minimize [TARGET...]
#       Rewrites fuzz/corpus/T as the smallest set of inputs from it and from
#       BUILD/fuzz-corpus/T that keeps their coverage (default: the decoder
#       targets; the player's corpus is too large to commit).
#   fuzz/run-fuzzers.sh BUILD coverage [TARGET...]
#       Each target runs every input of its corpus once: seeds, regressions
#       and FUZZ_CORPUS/T when it exists (default build-fuzz/fuzz-corpus, the
#       corpus that long runs grew; FUZZ_CORPUS=none for the seeds alone).
#       BUILD must be a coverage build (make fuzz-coverage). Prints the
#       region, line and branch coverage of src/decode and src/player.
set -euo pipefail
cd "$(dirname "$0")/.."

usage="usage: run-fuzzers.sh BUILD long|ci|minimize|coverage [TARGET...]"
build=${1:?$usage}
mode=${2:?$usage}
shift 2
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(color byte_run byte_delta word_delta player info)
  [ "$mode" = minimize ] && targets=(color byte_run byte_delta word_delta)
fi

# Fixed runs per target in CI: 10 to 45 s each on one core.
declare -A ci_runs=(
  [color]=2000000 [byte_run]=120000 [byte_delta]=1500000 [word_delta]=1500000 [player]=30000
  [info]=30000)

# The committed inputs of a target, used in every mode: its seeds, the
# minimized corpus of earlier long runs, and inputs that once failed. The
# inspector reads whole files, as the player does: it starts from the player's too.
corpus_dirs() {
  local t=$1 dir name names=("$1")
  [ "$t" = info ] && names+=(player)
  for name in "${names[@]}"; do
    for dir in seeds corpus regressions; do
      [ -d "fuzz/$dir/$name" ] && echo "fuzz/$dir/$name"
    done
  done
  return 0
}

run_long() {
  local seconds=${FUZZ_SECONDS:-600} jobs=${FUZZ_JOBS:-$(nproc)} failed=0
  for t in "${targets[@]}"; do
    local corpus="$build/fuzz-corpus/$t" artifacts="$build/fuzz-artifacts/$t"
    mkdir -p "$corpus" "$artifacts"
    echo "== fuzz_$t: $seconds s on $jobs processes"
    # shellcheck disable=SC2046
    "$build/fuzz/fuzz_$t" "$corpus" $(corpus_dirs "$t") -fork="$jobs" -ignore_crashes=1 \
      -max_total_time="$seconds" -artifact_prefix="$artifacts/" -print_final_stats=1 \
      >"$build/fuzz-$t.log" 2>&1 || failed=1
    grep -E '^#[0-9]+: cov' "$build/fuzz-$t.log" | tail -1 || true
    if compgen -G "$artifacts/*" >/dev/null; then
      echo "   crash inputs in $artifacts/ (log: $build/fuzz-$t.log)"
      failed=1
    fi
  done
  return $failed
}

# Compared values (pointers among them) feed the mutations, so the address
# layout must not change from run to run: without randomisation when the
# system allows it.
fixed_layout=()
if setarch "$(uname -m)" -R true 2>/dev/null; then fixed_layout=(setarch "$(uname -m)" -R); fi

run_ci_one() {
  local t=$1 work="$build/fuzz-ci/$t"
  rm -rf "$work" && mkdir -p "$work/corpus" "$work/artifacts"
  # shellcheck disable=SC2046
  "${fixed_layout[@]}" "$build/fuzz/fuzz_$t" "$work/corpus" $(corpus_dirs "$t") -seed=1 -reload=0 -runs="${ci_runs[$t]}" \
    -artifact_prefix="$work/artifacts/" -print_final_stats=1 >"$work/log" 2>&1
}

run_ci() {
  local jobs=${FUZZ_JOBS:-2} failed=0 pids=() names=()
  for t in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
    run_ci_one "$t" &
    pids+=($!)
    names+=("$t")
  done
  for i in "${!pids[@]}"; do
    local t=${names[$i]} log="$build/fuzz-ci/${names[$i]}/log"
    if wait "${pids[$i]}"; then
      echo "fuzz_$t: $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}') runs, no crash"
    else
      echo "fuzz_$t: FAILED (input in $build/fuzz-ci/$t/artifacts/)"
      tail -40 "$log"
      failed=1
    fi
  done
  return $failed
}

# The sources each target exercises, for its coverage report.
declare -A covered=(
  [color]="src/decode/palette_chunk.h src/decode/chunk_reader.h"
  [byte_run]="src/decode/byte_run_chunk.h src/decode/chunk_reader.h src/decode/frame_writer.h"
  [byte_delta]="src/decode/byte_delta_chunk.h src/decode/chunk_reader.h src/decode/frame_writer.h"
  [word_delta]="src/decode/word_delta_chunk.h src/decode/chunk_reader.h src/decode/frame_writer.h"
  [player]="src/decode/*.cpp src/decode/*.h src/player/*.cpp"
  [info]="src/inspect/*.cpp src/decode/*.h src/player/flic_rules.cpp")

run_coverage() {
  local profiles="$build/fuzz-profiles"
  rm -rf "$profiles" && mkdir -p "$profiles"
  for t in "${targets[@]}"; do
    local dirs grown="${FUZZ_CORPUS:-build-fuzz/fuzz-corpus}/$t"
    dirs=$(corpus_dirs "$t")
    [ -d "$grown" ] && dirs="$dirs $grown"
    # shellcheck disable=SC2086
    LLVM_PROFILE_FILE="$profiles/$t-%p.profraw" "$build/fuzz/fuzz_$t" -runs=0 $dirs \
      >"$profiles/$t.log" 2>&1
    llvm-profdata merge -sparse "$profiles/$t"-*.profraw -o "$profiles/$t.profdata"
    echo "== fuzz_$t: $(grep -oE 'seed corpus: files: [0-9]+' "$profiles/$t.log" | grep -oE '[0-9]+$') inputs"
    # shellcheck disable=SC2086
    llvm-cov report "$build/fuzz/fuzz_$t" -instr-profile="$profiles/$t.profdata" ${covered[$t]}
  done
}

run_minimize() {
  for t in "${targets[@]}"; do
    local fresh="$build/fuzz-minimized/$t"
    rm -rf "$fresh" && mkdir -p "$fresh"
    local sources=()
    [ -d "fuzz/corpus/$t" ] && sources+=("fuzz/corpus/$t")
    [ -d "$build/fuzz-corpus/$t" ] && sources+=("$build/fuzz-corpus/$t")
    "$build/fuzz/fuzz_$t" -merge=1 "$fresh" "${sources[@]}" >"$build/fuzz-minimize-$t.log" 2>&1
    rm -rf "fuzz/corpus/$t" && mkdir -p "fuzz/corpus/$t" && cp "$fresh"/* "fuzz/corpus/$t/"
    echo "fuzz/corpus/$t: $(ls "fuzz/corpus/$t" | wc -l) inputs, $(cat "fuzz/corpus/$t"/* | wc -c) bytes"
  done
}

main() {
  case "$mode" in
    long) run_long ;;
    ci) run_ci ;;
    minimize) run_minimize ;;
    coverage) run_coverage ;;
    *) echo "unknown mode $mode" >&2; return 2 ;;
  esac
}

# On one line, so that bash has read the whole script before it runs any of it.
main; exit $?
