#!/usr/bin/env bash
# Per-core benchmark: navorel-batch against a numpy script that computes the same boundary
# file in float64 on one core (bench/boundaries_numpy.py), on the worst-case study with
# extra files and collision off. The script and `navorel-batch --threads N` for N = 1, 2
# and every processor take turns, REPEAT rounds; the fastest run of each counts. Prints
# their wall times, how far the script's boundary file differs from the program's, and
# three ratios (script time / program time) with their targets:
#   threads 1 >= 1, threads 2 >= 2, every thread >= 6.
#
# Environment: BUILD (build folder, default build/perf-release), BENCH_DIR (where the study
# is written and run, default /dev/shm when writable), REPEAT (rounds, default 3), THREADS
# (the "every processor" run, default: every processor), PYTHON (an interpreter with
# Debian's python3-numpy, default /usr/bin/python3), NUMPY_CPU (the processor the script
# is pinned to, default the last one this process may use).
set -euo pipefail
cd "$(dirname "$0")/.."

build="${BUILD:-build/perf-release}"
repeat="${REPEAT:-3}"
threads="${THREADS:-$(nproc)}"
python="${PYTHON:-/usr/bin/python3}"

if ! "$python" -c 'import numpy' 2> /dev/null; then
    echo "bench-numpy.sh: $python cannot import numpy; install python3-numpy" \
        "(bash scripts/deps.sh) or set PYTHON" >&2
    exit 1
fi
cpu="${NUMPY_CPU:-$("$python" -c 'import os; print(max(os.sched_getaffinity(0)))')}"

cmake --preset bench -B "$build" > /dev/null
cmake --build "$build" --target navorel-batch navorel-perf-study > /dev/null
batch="$PWD/$build/src/batch/navorel-batch"
generator="$PWD/$build/tools/perf_study/navorel-perf-study"
script="$PWD/bench/boundaries_numpy.py"

base="${BENCH_DIR:-}"
if [[ -z "$base" ]]; then
    base=/tmp
    [[ -d /dev/shm && -w /dev/shm ]] && base=/dev/shm
fi
work="$(mktemp -d "$base/navorel-bench-numpy.XXXXXX")"
trap 'rm -rf "$work"' EXIT
study="$work/worst"
"$generator" worst "$study" > /dev/null

# One core for the script: no thread pools in the libraries under numpy, and pinned when
# taskset is there.
pin=()
command -v taskset > /dev/null && pin=(taskset -c "$cpu")
export OMP_NUM_THREADS=1 OPENBLAS_NUM_THREADS=1 MKL_NUM_THREADS=1

# Wall time of a command, in seconds.
seconds() {
    local start="$EPOCHREALTIME"
    "$@"
    awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", b - a }'
}

load="$(cut -d ' ' -f 1-3 /proc/loadavg)"
runs=(numpy)
for n in $(printf '%s\n' 1 2 "$threads" | sort -n -u); do runs+=("$n"); done
declare -A best
cd "$study"
for ((round = 0; round < repeat; ++round)); do
    for run in "${runs[@]}"; do
        if [[ "$run" == numpy ]]; then
            t="$(seconds "${pin[@]}" "$python" "$script" ship.txt "$work/numpy.txt" \
                Trials/Run*.txt)"
        else
            rm -rf Results
            t="$(seconds "$batch" --quiet --threads "$run" --ship ship.txt --extra-files no \
                --collision no --heading compass --coordinates utm Trials/Run*.txt)"
            cp Results/pasy.txt "$work/navorel.txt"
        fi
        if [[ -z "${best[$run]:-}" ]] ||
            awk -v a="$t" -v b="${best[$run]}" 'BEGIN { exit !(a < b) }'; then
            best[$run]="$t"
        fi
    done
done

echo "Per core: worst case, extra files and collision off (in $base), fastest of $repeat" \
    "rounds taking turns"
echo "Load average before: $load, after: $(cut -d ' ' -f 1-3 /proc/loadavg)"
printf '  %-44s %9s\n' run "wall [s]"
printf '  %-44s %9s\n' "numpy float64 script, 1 core" "${best[numpy]}"
for run in "${runs[@]:1}"; do
    printf '  %-44s %9s\n' "navorel-batch --threads $run" "${best[$run]}"
done
echo "Boundary file of the script against the program's:"
"$python" "$script" --compare "$work/numpy.txt" "$work/navorel.txt" | sed 's/^/  /'
echo
echo "Ratios (script / navorel-batch):"
ratio() {
    awk -v s="${best[numpy]}" -v t="${best[$1]}" -v n="$1" -v target="$2" 'BEGIN {
        r = s / t
        printf "  threads %2d:  %5.2f  (>= %d)   %s\n", n, r, target,
            (r >= target ? "within target" : "OUTSIDE TARGET")
    }'
}
ratio 1 1
ratio 2 2
if ((threads > 2)); then ratio "$threads" 6; fi
