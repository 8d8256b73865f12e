#!/usr/bin/env bash
# Whole-run benchmark. Builds the release programs, writes the benchmark studies, runs
# navorel-batch on each (extra files and collision on), and prints wall time, CPU time and
# peak resident memory of every run, then five ratios, each from figures of this one run
# of the script:
#   1. the worst-case study over 10 axes against the same study over its first axis (<= 2);
#   2. the whole run against its computation alone, in-process, on all threads (<= 1.3);
#   3. the computation on one thread against all N threads (>= 0.8 N);
#   4. peak resident memory against the bytes of the tables the run fills + 64 MiB (<= 1);
#   5. drawing the plot at interval 1 against a bare QPainter loop over the same contour
#      polylines (<= 1.2), and the plot at zoom 1 against zoom 10 (>= 5).
# Then the per-core comparison with a numpy script of the same boundary file
# (scripts/bench-numpy.sh, which prints its own three ratios).
#
# Environment: BUILD (build folder, default build/perf-release), BENCH_DIR (where the
# studies are written and run, default /dev/shm when writable, so that the disk's speed
# does not enter the figures), REPEAT (rounds in which every study and the computation on
# all threads run once each, taking turns; the fastest of each counts; default 3),
# THREADS (threads of the runs and of the computation, default: every processor).
set -euo pipefail
cd "$(dirname "$0")/.."

build="${BUILD:-build/perf-release}"
repeat="${REPEAT:-3}"
threads="${THREADS:-$(nproc)}"
export NAVOREL_THREADS="$threads"

cmake --preset bench -B "$build" > /dev/null
cmake --build "$build" --target navorel-batch navorel-perf-study navorel_bench_run \
    navorel_bench_plot > /dev/null
batch="$PWD/$build/src/batch/navorel-batch"
generator="$PWD/$build/tools/perf_study/navorel-perf-study"

base="${BENCH_DIR:-}"
if [[ -z "$base" ]]; then
    base=/tmp
    [[ -d /dev/shm && -w /dev/shm ]] && base=/dev/shm
fi
work="$(mktemp -d "$base/navorel-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT

# One run of a study folder; prints "wall cpu rssKiB".
run_study() {
    local folder="$1"
    rm -rf "$folder/Results"
    (cd "$folder" && /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$batch" --quiet \
        --ship ship.txt --extra-files yes --collision yes --heading compass \
        --coordinates utm Trials/Run*.txt)
    rm -rf "$folder/Results"
    read -r wall user sys kib < "$work/time"
    echo "$wall $(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }') $kib"
}

# The fastest of the repetitions of a benchmark, in milliseconds.
bench_ms() {
    awk -F, -v name="\"$1\"" '$1 == name && (best == "" || $3 < best) { best = $3 }
        END { print best }' "$2"
}

declare -A wall cpu rss label
studies=(worst worst1 mid)
for study in "${studies[@]}"; do
    case "$study" in
    worst) args=(worst) label[$study]="worst case, 10 axes" ;;
    worst1) args=(worst --axes 1) label[$study]="worst case, first axis only" ;;
    mid) args=(mid) label[$study]="mid-size, 3 axes" ;;
    esac
    figures="$("$generator" "${args[@]:0:1}" "$work/$study" "${args[@]:1}")"
    rss[$study]=0
done

# The studies and the computation alone on one thread and on every thread (placement and
# station updates of the worst case, in-process) take turns, REPEAT rounds, so that the
# figures that the ratios compare are taken under the same conditions of the machine: the
# fastest run of each counts (and the largest peak memory of all runs).
bench="$PWD/$build/bench/navorel_bench_run"
: > "$work/run.csv"
for ((round = 0; round < repeat; ++round)); do
    for study in "${studies[@]}"; do
        read -r w c k < <(run_study "$work/$study")
        (( k > rss[$study] )) && rss[$study]=$k
        if [[ -z "${wall[$study]:-}" ]] ||
            awk -v a="$w" -v b="${wall[$study]}" 'BEGIN { exit !(a < b) }'; then
            wall[$study]=$w
            cpu[$study]=$c
        fi
    done
    for n in $(printf '%s\n' 1 "$threads" | sort -u); do
        "$bench" --threads "$threads" --benchmark_filter="Computation/axes:10/threads:$n/" \
            --benchmark_format=csv >> "$work/run.csv" 2> /dev/null
    done
done

echo "Studies (in $base), $threads threads, fastest of $repeat runs:"
printf '  %-34s %9s %9s %12s\n' study "wall [s]" "CPU [s]" "peak [MiB]"
for study in "${studies[@]}"; do
    printf '  %-34s %9s %9s %12.1f\n' "${label[$study]}" "${wall[$study]}" "${cpu[$study]}" \
        "$(awk -v k="${rss[$study]}" 'BEGIN { print k / 1024 }')"
done

compute1="$(bench_ms "Computation/axes:10/threads:1/iterations:1/real_time" "$work/run.csv")"
computeN="$(bench_ms "Computation/axes:10/threads:$threads/iterations:3/real_time" \
    "$work/run.csv")"
[[ "$threads" == 1 ]] && computeN="$compute1"
"$PWD/$build/bench/navorel_bench_plot" --benchmark_repetitions="$repeat" \
    --benchmark_format=csv > "$work/plot.csv" 2> /dev/null
plot1="$(bench_ms "DrawPlot/zoom:1" "$work/plot.csv")"
plot10="$(bench_ms "DrawPlot/zoom:10" "$work/plot.csv")"
bare="$(bench_ms "DrawPolylinesOnly/zoom:1" "$work/plot.csv")"

# Bytes of the tables the worst case fills: the passage extents and station table of 3999 +
# 1 stations, the boundary lines of 10 axes' rows, the edge distances. The position history
# (hull points x 4000 time steps x 20 passages) is filled only for a picture, a report, a
# GIS file or the clearances, none of which these runs write.
tables=$(( 3999 * 20 * 10 * 16 + 4000 * 30 * 8 + 10 * 3999 * 32 + 4000 * 8 ))
limit=$(( tables + 64 * 1024 * 1024 ))

echo
echo "Computation alone (worst case, in-process, fastest of $repeat): $(awk -v a="$compute1" 'BEGIN { printf "%.0f", a }') ms on 1 thread," \
    "$(awk -v a="$computeN" 'BEGIN { printf "%.0f", a }') ms on $threads"
echo "Plot (worst case, interval 1): zoom 1 $(printf '%.0f' "$plot1") ms, zoom 10" \
    "$(printf '%.0f' "$plot10") ms, contour polylines alone $(printf '%.0f' "$bare") ms"
echo
echo "Ratios:"
awk -v w10="${wall[worst]}" -v w1="${wall[worst1]}" -v c1="$compute1" -v cn="$computeN" \
    -v n="$threads" -v rss="${rss[worst]}" -v tables="$tables" -v limit="$limit" \
    -v p1="$plot1" -v p10="$plot10" -v bare="$bare" '
    function verdict(ok) { return ok ? "within target" : "OUTSIDE TARGET" }
    BEGIN {
        r = w10 / w1
        printf "  1. 10 axes / 1 axis (whole runs):            %5.2f  (<= 2)     %s\n", r, verdict(r <= 2)
        r = w10 / (cn / 1000)
        printf "  2. whole run / computation alone:           %5.2f  (<= 1.3)   %s\n", r, verdict(r <= 1.3)
        r = c1 / cn
        printf "  3. computation, 1 thread / %2d threads:      %5.2f  (>= %.1f)  %s\n", n, r, 0.8 * n, verdict(r >= 0.8 * n)
        r = rss * 1024 / limit
        printf "  4. peak memory / (tables + 64 MiB):         %5.2f  (<= 1)     %s  (%.1f MiB of %.1f + 64)\n", r, verdict(r <= 1), rss / 1024, tables / 1048576
        r = p1 / bare
        printf "  5. plot / bare polyline loop, zoom 1:       %5.2f  (<= 1.2)   %s\n", r, verdict(r <= 1.2)
        r = p1 / p10
        printf "     plot zoom 1 / zoom 10:                   %5.2f  (>= 5)     %s\n", r, verdict(r >= 5)
    }'

echo
BUILD="$build" BENCH_DIR="$base" REPEAT="$repeat" THREADS="$threads" bash scripts/bench-numpy.sh
