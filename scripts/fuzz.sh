#!/usr/bin/env bash
# Builds the fuzz targets with clang (optimised, with ASan and UBSan) and runs
# each (or those named) for a fixed number of runs, 1,000,000 unless given, from the seeds of
# fuzz/make_seeds.py. A finding stops its target and is written to
# build/fuzz/runs/findings/<corpus>/; copy it to fuzz/regressions/<corpus>/,
# which the test suite replays. Runs over 1 s are kept there too, and timed
# again without sanitizers. Prints one summary line per target.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
# usage: [FUZZ_JOBS=N] fuzz.sh [RUNS [TARGET...]]
# FUZZ_JOBS runs each target in N processes at once, RUNS shared among them.
runs=${1:-1000000}
jobs=${FUZZ_JOBS:-1}
targets=(sheet_file_fuzzer synthesized_sheet_fuzzer settings_file_fuzzer png_decoder_fuzzer)
[ $# -gt 1 ] && targets=("${@:2}")

bash scripts/setup.sh clang libclang-rt-14-dev
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target "${targets[@]}"
# The optimised build's replays time the runs the sanitizers made slow.
cmake --preset release >/dev/null
cmake --build --preset release --target "${targets[@]/%/_replay}" >/dev/null

out=$PWD/build/fuzz/runs
rm -rf "$out/seeds"
/usr/bin/python3 fuzz/make_seeds.py "$out/seeds"
# The targets write their scratch files here; memory is faster than a disk.
export TMPDIR=${TMPDIR:-/dev/shm}

status=0
for target in "${targets[@]}"; do
  corpus=${target%_fuzzer}
  rm -rf "$out/findings/$corpus"
  mkdir -p "$out/corpus/$corpus" "$out/findings/$corpus"
  inputs=("$out/corpus/$corpus" "$out/seeds/$corpus")
  [ -d "fuzz/regressions/$corpus" ] && inputs+=("$PWD/fuzz/regressions/$corpus")
  logs="$out/logs/$corpus"
  rm -rf "$logs"
  mkdir -p "$logs"
  started=$(date +%s)
  # Runs over 1 s are reported; stderr of the target itself is closed, as
  # decoders print a line for every damaged image.
  flags=(-max_len=16384 -report_slow_units=1 -close_fd_mask=2 -print_final_stats=1
    -artifact_prefix="$out/findings/$corpus/")
  if [ "$jobs" -gt 1 ]; then
    # Each job writes fuzz-N.log in the folder it starts in.
    (cd "$logs" && "$root/build/fuzz/fuzz/$target" -jobs="$jobs" -workers="$jobs" -runs=$((runs / jobs)) \
      "${flags[@]}" "${inputs[@]}" >"$logs/main.log" 2>&1) || status=1
  else
    "build/fuzz/fuzz/$target" -runs="$runs" "${flags[@]}" "${inputs[@]}" >"$logs/fuzz-0.log" 2>&1 || status=1
  fi
  done_runs=$(cat "$logs"/fuzz-*.log | grep -o 'stat::number_of_executed_units:[[:space:]]*[0-9]*' |
    grep -o "[0-9]*$" | awk "{ s += \$1 } END { print s + 0 }")
  slowest=$(cat "$logs"/fuzz-*.log | grep -o 'stat::slowest_unit_time_sec:[[:space:]]*[0-9]*' |
    grep -o '[0-9]*$' | sort -n | tail -1)
  slow=0
  over=0
  for unit in "$out/findings/$corpus"/slow-unit-*; do
    [ -e "$unit" ] || continue
    slow=$((slow + 1))
    start_ns=$(date +%s%N)
    "build/release/fuzz/${target}_replay" "$unit" >/dev/null 2>&1
    [ $(($(date +%s%N) - start_ns)) -gt 1000000000 ] && over=$((over + 1))
  done
  findings=$(find "$out/findings/$corpus" -type f ! -name 'slow-unit-*' | wc -l)
  echo "$target: ${done_runs:-0} runs in $(($(date +%s) - started)) s on $jobs process(es)," \
    "slowest ${slowest:-?} s with sanitizers; over 1 s: $slow with sanitizers, $over in the optimised build;" \
    "findings: $findings (logs: $logs)"
done
exit $status
