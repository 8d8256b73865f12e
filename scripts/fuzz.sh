#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ (clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, table bounds checked) and runs each for a bounded time.
#
#   bash scripts/fuzz.sh SECONDS [TARGET ...]
#
# SECONDS is the time of each target (default 60); without TARGET every target runs.
# Each target starts from its seeds in fuzz/corpus/<target>/ (never written to) and keeps
# what it finds in <build>/runs/corpus/<target>/; a crash or failed expectation leaves its
# input in <build>/runs/artifacts/ and makes the script fail. Environment:
#   NAVOREL_FUZZ_BUILD  build folder (default build/fuzz)
#   NAVOREL_FUZZ_JOBS   parallel fuzzing processes per target (default 1)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

seconds=${1:-60}
shift || true
build=${NAVOREL_FUZZ_BUILD:-build/fuzz}
jobs=${NAVOREL_FUZZ_JOBS:-1}
all=(fuzz_text_reader fuzz_area_configuration fuzz_ship_contour fuzz_trial_reader fuzz_whole_run
    fuzz_ais_log)
if [ $# -gt 0 ]; then targets=("$@"); else targets=("${all[@]}"); fi

cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)"

# The targets work in a scratch folder of their own: every path given to them is absolute.
case "$build" in /*) runs="$build/runs" ;; *) runs="$root/$build/runs" ;; esac
mkdir -p "$runs/artifacts"
status=0
passed=0
failed=0
for target in "${targets[@]}"; do
    mkdir -p "$runs/corpus/$target"
    log="$runs/$target.log"
    fork=()
    if [ "$jobs" -gt 1 ]; then fork=(-fork="$jobs" -ignore_crashes=0); fi
    if "$build/fuzz/$target" -max_total_time="$seconds" -timeout=120 -rss_limit_mb=4096 \
        -print_final_stats=1 "${fork[@]}" -artifact_prefix="$runs/artifacts/$target-" \
        "$runs/corpus/$target" "$root/fuzz/corpus/$target" >"$log" 2>&1; then
        runsDone=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' ||
            grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#')
        echo "$target: ${runsDone:-?} inputs in ${seconds} s, no finding"
        passed=$((passed + 1))
    else
        echo "$target: FINDING (log: $log, inputs: $runs/artifacts/)" >&2
        grep -E 'ERROR|runtime error|expectation failed|table index|SUMMARY' "$log" | head -20 >&2 || true
        status=1
        failed=$((failed + 1))
    fi
done
echo "fuzz: $passed passed, $failed failed"
exit $status
