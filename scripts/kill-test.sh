#!/usr/bin/env bash
# The kill test: runs of navorel-batch killed with SIGKILL at random moments must leave
# Results as one whole run, never a mixture.
#
# Two kinds of run take turns on one study, so that every file of one differs from the
# other's: A (every trial, north orientation 0) and B (every trial but the last, north
# orientation 1; its publication sets A's last track and passage files aside into
# Results/earlier/). First A, B, A run uninterrupted and give the reference state of each
# kind: every file under Results with its SHA-256. Then, KILLS times, a run of the other
# kind than the state's starts and is killed after a random delay, spread over its whole
# run time (a quarter of the kills over its last fifth, where it publishes). After each
# kill Results (Results/.staging left out) must be one of:
#   - before the run's files were complete (no journal in Results/.staging): exactly the
#     previous state, every file byte for byte, run.json and earlier/ included;
#   - after its files were complete (the journal Results/.staging/.publication is there):
#     navorel-batch --recover finishes the publication, and Results is then the reference
#     state of the killed run's kind;
#   - after the publication had ended: the reference state of the killed run's kind.
# "The reference state" is every file byte for byte, where each run.json is compared
# without its creation time and its warnings (a run after a kill says there what it
# cleared). At the end a run that is not killed must give its reference state.
#
# usage: bash scripts/kill-test.sh [KILLS] [worst|small]   (defaults: 200 worst)
# Environment: BUILD (build folder, default build/perf-release; built when BATCH is not
# given), BATCH and PERF_STUDY (the programs, to use ones built already), KILL_DIR (where
# the study goes and stays, default a new folder in /dev/shm, removed at the end), THREADS
# (default 2), SEED (of the delays, default the time; printed, so a run can be repeated).
set -euo pipefail

kills="${1:-200}"
kind="${2:-worst}"
threads="${THREADS:-2}"
seed="${SEED:-$(date +%s)}"
RANDOM=$seed

if [ -z "${BATCH:-}" ]; then
    build="${BUILD:-build/perf-release}"
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNAVOREL_BOUNDS_CHECKS=OFF \
        > /dev/null
    cmake --build "$build" --target navorel-batch navorel-perf-study > /dev/null
    BATCH="$PWD/$build/src/batch/navorel-batch"
    PERF_STUDY="$PWD/$build/tools/perf_study/navorel-perf-study"
fi
shm=/dev/shm
[ -d "$shm" ] && [ -w "$shm" ] || shm="${TMPDIR:-/tmp}"
work="${KILL_DIR:-$(mktemp -d "$shm/navorel-kill-XXXXXX")}"
rm -rf "$work"
"$PERF_STUDY" "$kind" "$work" > /dev/null
cd "$work"

trials=(Trials/Run*.txt)
run_args() { # the arguments of a run of kind $1
    local common=(--quiet --threads "$threads" --ship ship.txt --extra-files yes
        --collision yes --heading compass --coordinates utm)
    if [ "$1" = A ]; then
        echo "${common[@]} --north-orientation 0 ${trials[*]}"
    else
        echo "${common[@]} --north-orientation 1 ${trials[*]:0:${#trials[@]}-1}"
    fi
}
other() { [ "$1" = A ] && echo B || echo A; }

# Every file under Results but the staging folder, with its SHA-256, one a line in byte
# order; with "normal", each run.json without its creation time and warnings.
snapshot() {
    (
        cd Results
        find . -path ./.staging -prune -o -type f ! -name run.json -print0 |
            xargs -0 -r -n 4000 -P 2 sha256sum
        find . -path ./.staging -prune -o -type f -name run.json -print0 |
            while IFS= read -r -d '' manifest; do
                if [ "$1" = normal ]; then
                    sed -e '/^  "created_utc": /d' -e '/^  "warnings": \[\],$/d' \
                        -e '/^  "warnings": \[$/,/^  \],$/d' "$manifest" |
                        sha256sum | sed "s|-\$|$manifest|"
                else
                    sha256sum "$manifest"
                fi
            done
    ) | LC_ALL=C sort
}

run_whole() { # kind; prints the run's seconds
    local start end
    start=$(date +%s%N)
    # shellcheck disable=SC2046
    "$BATCH" $(run_args "$1")
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}

echo "kill test: $kills kills, study '$kind' in $work, $threads threads, SEED=$seed"
ms_a=$(run_whole A)
ms_b=$(run_whole B)
snapshot normal > "$work/ref-B"
ms_a2=$(run_whole A)
snapshot normal > "$work/ref-A"
span=$(((ms_a > ms_a2 ? ms_a : ms_a2) * 105 / 100))
echo "uninterrupted runs: A ${ms_a} ms, B ${ms_b} ms, A ${ms_a2} ms; kills over 0..${span} ms"
state=A
snapshot exact > "$work/state"

before=0 rolled=0 after=0 failed=0 lost=0
for ((k = 1; k <= kills; k++)); do
    next=$(other "$state")
    if ((RANDOM % 4 == 0)); then
        delay=$((span * 80 / 100 + RANDOM * span / 5 / 32768))
    else
        delay=$((RANDOM * span / 32768))
    fi
    # shellcheck disable=SC2046
    "$BATCH" $(run_args "$next") 2> "$work/run.err" &
    pid=$!
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    kill -KILL "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true

    verdict=""
    if [ -f Results/.staging/.publication ]; then
        "$BATCH" --recover 2> "$work/recover.err"
        snapshot normal > "$work/now"
        if cmp -s "$work/now" "$work/ref-$next"; then
            verdict=rolled
        fi
        expected="$work/ref-$next"
    else
        snapshot exact > "$work/now"
        if cmp -s "$work/now" "$work/state"; then
            verdict=before
        else
            snapshot normal > "$work/now"
            cmp -s "$work/now" "$work/ref-$next" && verdict=after
        fi
        expected="$work/state"
    fi
    case "$verdict" in
    before) before=$((before + 1)) ;;
    rolled) rolled=$((rolled + 1)) ;;
    after) after=$((after + 1)) ;;
    *)
        failed=$((failed + 1))
        missing=$(LC_ALL=C comm -23 "$expected" "$work/now" | wc -l)
        lost=$((lost + missing))
        echo "kill $k at ${delay} ms: Results is no whole run ($missing files missing or changed)"
        LC_ALL=C comm -3 "$expected" "$work/now" | head -5
        # A whole run again, so that the next kills are judged on their own.
        run_whole "$next" > /dev/null 2> "$work/run.err"
        state=$next
        snapshot exact > "$work/state"
        ;;
    esac
    if [ "$verdict" = rolled ] || [ "$verdict" = after ]; then
        state=$next
        snapshot exact > "$work/state"
    fi
done

next=$(other "$state")
run_whole "$next" > /dev/null 2> "$work/run.err"
snapshot normal > "$work/now"
clean=ok
cmp -s "$work/now" "$work/ref-$next" || clean=differs
echo "kills: $kills; Results whole after each: $((before + rolled + after)) (before the files" \
    "were complete: $before, publication finished by --recover: $rolled, after the" \
    "publication: $after); not whole: $failed; files lost: $lost; a clean run after them:" \
    "$clean"
[ -z "${KILL_DIR:-}" ] && rm -rf "$work"
[ "$failed" -eq 0 ] && [ "$clean" = ok ]
