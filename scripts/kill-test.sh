#!/usr/bin/env bash
# The kill test: runs of navorel-batch and of navorel-study killed with SIGKILL at random
# moments must leave Results as one whole run, never a mixture.
#
# Two kinds of run take turns on one study, so that every file of one differs from the
# other's: A (every trial, north orientation 0) and B (every trial but the last, north
# orientation 1, with the after-run outputs: the picture, the report and the GIS file,
# all in Results; its publication sets A's last track and passage files aside into
# Results/earlier/, and A's sets B's outputs aside). First A, B, A run uninterrupted and
# give the reference state of each kind: every file under Results with its SHA-256. Then,
# KILLS times, a run of the other kind than the state's starts and is killed after a
# random delay, spread over its whole run time (a quarter of the kills over its last
# fifth, where it writes its outputs and publishes). After each kill Results
# (Results/.staging left out) must be one of:
#   - before the run's files were complete (no journal in Results/.staging): exactly the
#     previous state, every file byte for byte, run.json and earlier/ included;
#   - after its files were complete (the journal Results/.staging/.publication is there):
#     navorel-batch --recover finishes the publication, and Results is then the reference
#     state of the killed run's kind;
#   - after the publication had ended: the reference state of the killed run's kind.
# "The reference state" is every file byte for byte, where each run.json (and the report's
# manifest) is compared without its creation time and its warnings (a run after a kill
# says there what it cleared), and the report, which carries the time it was made, is
# compared by the digest that the run.json beside it lists. At the end a run that is not
# killed must give its reference state.
#
# Then STUDY_KILLS times the same for navorel-study on a study file of two scenarios
# (kinds A and B as above, each scenario half of the trials), killed with its scenario
# runs (the process group): each scenario's result folder must be one whole run of the
# previous or of the new kind, by the same rules, and the comparison table the previous
# one or the new one.
#
# usage: bash scripts/kill-test.sh [KILLS] [worst|small]   (defaults: 200 worst)
# Environment: BUILD (build folder, default build/perf-release; built when BATCH is not
# given), BATCH, STUDY and PERF_STUDY (the programs, to use ones built already; STUDY is
# navorel-study, default beside BATCH), KILL_DIR (where the study goes and stays, default
# a new folder in /dev/shm, removed at the end), THREADS (default 2), SEED (of the delays,
# default the time; printed, so a run can be repeated), STUDY_KILLS (default KILLS / 5).
set -euo pipefail

kills="${1:-200}"
kind="${2:-worst}"
study_kills="${STUDY_KILLS:-$((kills / 5))}"
threads="${THREADS:-2}"
seed="${SEED:-$(date +%s)}"
RANDOM=$seed

if [ -z "${BATCH:-}" ]; then
    build="${BUILD:-build/perf-release}"
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNAVOREL_BOUNDS_CHECKS=OFF \
        > /dev/null
    cmake --build "$build" --target navorel-batch navorel-batch-output navorel-study \
        navorel-perf-study > /dev/null
    BATCH="$PWD/$build/src/batch/navorel-batch"
    PERF_STUDY="$PWD/$build/tools/perf_study/navorel-perf-study"
fi
STUDY="${STUDY:-$(dirname "$BATCH")/navorel-study}"
export QT_QPA_PLATFORM=offscreen
shm=/dev/shm
[ -d "$shm" ] && [ -w "$shm" ] || shm="${TMPDIR:-/tmp}"
work="${KILL_DIR:-$(mktemp -d "$shm/navorel-kill-XXXXXX")}"
rm -rf "$work"
"$PERF_STUDY" "$kind" "$work" > /dev/null
cd "$work"

trials=(Trials/Run*.txt)
# The after-run outputs of kind B, in Results.
outputs="--plot Results/plot.png --interval 20 --report Results/report.pdf --utm-zone 33N"
outputs="$outputs --gis Results/study.geojson"
run_args() { # the arguments of a run of kind $1
    local common=(--quiet --threads "$threads" --ship ship.txt --extra-files yes
        --collision yes --heading compass --coordinates utm)
    case "$1" in
    A) echo "${common[@]} --north-orientation 0 ${trials[*]}" ;;
    B) echo "${common[@]} --north-orientation 1 ${trials[*]:0:${#trials[@]}-1}" ;;
    C) echo "${common[@]} --north-orientation 1 $outputs ${trials[*]:0:${#trials[@]}-1}" ;;
    esac
}
other() { [ "$1" = A ] && echo B || echo A; }
# The kind of the next run after state $1: A after B or C; after A, B or (twice as often,
# so that a third of the kills or more fall on runs with outputs) C, at random.
next_kind() {
    if [ "$1" != A ]; then
        echo A
    elif ((RANDOM % 3 == 0)); then
        echo B
    else
        echo C
    fi
}
# The reference state that a whole run of kind $1 gives after state $2: a run of A sets
# aside what the run before wrote and it does not (C's outputs, or nothing after B).
reference() { [ "$1" = A ] && echo "$work/ref-A$2" || echo "$work/ref-$1"; }

# Every file under the folder $2 (default Results) but the staging folder, with its
# SHA-256, one a line in byte order; with "normal", each run.json and report.json without
# its creation time and warnings, and the report (and its manifest's digest) by whether the
# manifest beside it lists it with its digest.
snapshot() {
    (
        cd "${2:-Results}"
        find . -path ./.staging -prune -o -type f ! -name '*.json' ! -name report.pdf \
            -print0 | xargs -0 -r -n 4000 -P 2 sha256sum
        find . -path ./.staging -prune -o -type f \( -name '*.json' -o -name report.pdf \) \
            -print0 | while IFS= read -r -d '' file; do
            if [ "$1" != normal ]; then
                sha256sum "$file"
            elif [ "$(basename "$file")" = report.pdf ]; then
                echo "$(listed "$file") $file"
            else
                sed -e '/^  "created_utc": /d' -e '/^  "warnings": \[\],$/d' \
                    -e '/^  "warnings": \[$/,/^  \],$/d' \
                    -e '/"name": "report\.\(pdf\|json\)",$/{n;n;N;d}' "$file" |
                    sha256sum | sed "s|-\$|$file|"
            fi
        done
    ) | LC_ALL=C sort
}

# "listed" when the run.json beside the file lists it with its digest, else "unlisted".
listed() {
    local file=$1 manifest digest
    manifest="$(dirname "$file")/run.json"
    digest=$(sha256sum "$file" | cut -d' ' -f1)
    if [ -f "$manifest" ] && grep -A3 "\"name\": \"$(basename "$file")\"," "$manifest" |
        grep -q "\"sha256\": \"$digest\""; then
        echo listed
    else
        echo unlisted
    fi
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
run_whole A > /dev/null
ms_b=$(run_whole B)
ms_a=$(run_whole A)
snapshot normal > "$work/ref-AB"
ms_c=$(run_whole C)
snapshot normal > "$work/ref-C"
ms_a2=$(run_whole A)
snapshot normal > "$work/ref-AC"
run_whole B > /dev/null
snapshot normal > "$work/ref-B"
span_A=$(((ms_a > ms_a2 ? ms_a : ms_a2) * 105 / 100))
span_B=$((ms_b * 105 / 100))
span_C=$((ms_c * 105 / 100))
echo "uninterrupted runs: A ${ms_a} and ${ms_a2} ms, B ${ms_b} ms, C ${ms_c} ms; kills over" \
    "0..${span_A} ms (A), 0..${span_B} ms (B) and 0..${span_C} ms (C)"
state=B
snapshot exact > "$work/state"

before=0 rolled=0 after=0 failed=0 lost=0 with_outputs=0
for ((k = 1; k <= kills; k++)); do
    next=$(next_kind "$state")
    span_name="span_$next"
    span=${!span_name}
    [ "$next" = C ] && with_outputs=$((with_outputs + 1))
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
    reached=$(reference "$next" "$state")
    if [ -f Results/.staging/.publication ]; then
        "$BATCH" --recover 2> "$work/recover.err"
        snapshot normal > "$work/now"
        if cmp -s "$work/now" "$reached"; then
            verdict=rolled
        fi
        expected="$reached"
    else
        snapshot exact > "$work/now"
        if cmp -s "$work/now" "$work/state"; then
            verdict=before
        else
            snapshot normal > "$work/now"
            cmp -s "$work/now" "$reached" && verdict=after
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
        echo "kill $k ($next) at ${delay} ms: Results is no whole run ($missing files" \
            "missing or changed)"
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

next=$(next_kind "$state")
reached=$(reference "$next" "$state")
run_whole "$next" > /dev/null 2> "$work/run.err"
snapshot normal > "$work/now"
clean=ok
cmp -s "$work/now" "$reached" || clean=differs
echo "navorel-batch: kills: $kills ($with_outputs of runs with the picture, report and GIS" \
    "file); Results whole after each: $((before + rolled + after)) (before the files were" \
    "complete: $before, publication finished by --recover: $rolled, after the" \
    "publication: $after); not whole: $failed; files lost: $lost; a clean run after them:" \
    "$clean"

# navorel-study: two scenarios of half the trials each, north orientation 0 (A) or 1 (B);
# B draws a picture of its second scenario into that scenario's folder.
half=$((${#trials[@]} / 2))
quoted() { printf '"%s", ' "$@" | sed 's/, $//'; }
study_file() { # kind
    local north=0 extra=""
    [ "$1" = B ] && north=1 && extra=$'plot = "Results/s2/plot.png"\ninterval = 20'
    cat << EOF
[options]
ship = "ship.txt"
coordinates = "utm"
extra-files = true
collision = true
station-stats = true
threads = $threads
north-orientation = $north

[[scenario]]
name = "s1"
trials = [$(quoted "${trials[@]:0:half}")]

[[scenario]]
name = "s2"
trials = [$(quoted "${trials[@]:half}")]
$extra

[comparison]
table = "Results/comparison.csv"
EOF
}
study_file A > study-A.toml
study_file B > study-B.toml
run_study() { # kind; prints the study's milliseconds
    local start end
    start=$(date +%s%N)
    # The scenario runs after a kill say there what they cleared.
    "$STUDY" --quiet "study-$1.toml" > /dev/null 2>> "$work/study.err"
    end=$(date +%s%N)
    echo $(((end - start) / 1000000))
}
# A run of A sets aside B's picture; a run of B sets nothing aside and keeps earlier/ as
# A left it: the reference states are those after A, B, A, B and A.
rm -rf Results
run_study A > /dev/null
run_study B > /dev/null
ms_a=$(run_study A)
ms_b=$(run_study B)
for s in s1 s2; do snapshot normal Results/$s > "$work/study-ref-B-$s"; done
sha256sum Results/comparison.csv > "$work/study-ref-B-table"
ms_a2=$(run_study A)
for s in s1 s2; do snapshot normal Results/$s > "$work/study-ref-A-$s"; done
sha256sum Results/comparison.csv > "$work/study-ref-A-table"
span=$ms_a
((ms_a2 > span)) && span=$ms_a2
((ms_b > span)) && span=$ms_b
span=$((span * 105 / 100))
echo "navorel-study: uninterrupted studies: A ${ms_a} ms, B ${ms_b} ms, A ${ms_a2} ms;" \
    "kills over 0..${span} ms"
state=A
for s in s1 s2; do snapshot exact Results/$s > "$work/study-state-$s"; done
cp "$work/study-ref-A-table" "$work/study-state-table"
s_whole=0 s_failed=0 s_mixed=0
for ((k = 1; k <= study_kills; k++)); do
    next=$(other "$state")
    delay=$((RANDOM * span / 32768))
    setsid "$STUDY" --quiet "study-$next.toml" > /dev/null 2> "$work/study.err" &
    pid=$!
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    # The study runner with its scenario runs, as a job is ended.
    kill -KILL -- "-$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
    # A killed scenario run holds its result folder until it has ended.
    while kill -0 -- "-$pid" 2> /dev/null; do sleep 0.05; done
    whole=yes new=0
    for s in s1 s2; do
        if [ -f Results/$s/.staging/.publication ]; then
            "$BATCH" --results Results/$s --recover --wait 2> "$work/recover.err"
        fi
        snapshot exact Results/$s > "$work/now"
        if cmp -s "$work/now" "$work/study-state-$s"; then
            continue
        fi
        snapshot normal Results/$s > "$work/now"
        if cmp -s "$work/now" "$work/study-ref-$next-$s"; then
            new=$((new + 1))
            continue
        fi
        whole=no
        echo "study kill $k at ${delay} ms: Results/$s is no whole run"
        LC_ALL=C comm -3 "$work/study-ref-$next-$s" "$work/now" | head -5
    done
    table=$(sha256sum Results/comparison.csv 2> /dev/null || true)
    if [ "$table" != "$(cat "$work/study-state-table")" ] &&
        [ "$table" != "$(cat "$work/study-ref-$next-table")" ]; then
        whole=no
        echo "study kill $k at ${delay} ms: the comparison table is neither study's"
    fi
    if [ "$whole" = yes ]; then
        s_whole=$((s_whole + 1))
        [ "$new" = 1 ] && s_mixed=$((s_mixed + 1))
    else
        s_failed=$((s_failed + 1))
    fi
    # The next kill starts from a whole study of one kind: the one killed, run to its end.
    run_study "$next" > /dev/null
    state=$next
    for s in s1 s2; do snapshot exact Results/$s > "$work/study-state-$s"; done
    sha256sum Results/comparison.csv > "$work/study-state-table"
done
echo "navorel-study: kills: $study_kills; every scenario folder one whole run after each:" \
    "$s_whole (with one scenario published and the other not yet: $s_mixed); not whole:" \
    "$s_failed"
[ -z "${KILL_DIR:-}" ] && rm -rf "$work"
[ "$failed" -eq 0 ] && [ "$clean" = ok ] && [ "$s_failed" -eq 0 ]
