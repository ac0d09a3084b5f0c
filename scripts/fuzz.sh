#!/usr/bin/env bash
# Long fuzzing on demand: builds the libFuzzer targets (asan preset, clang)
# and runs every target for MINUTES minutes (default 10), one after another,
# from its committed seed corpus (fuzz/corpus/NAME) with its dictionary
# (fuzz/dict/NAME.dict). What a run finds new goes to build/fuzz-runs/NAME/
# (the corpus it grew, and any crash, leak or time-out input), never into
# the committed corpus; a finding becomes a fix and a regression input
# copied into fuzz/corpus/NAME by hand.
#
# Usage: bash scripts/fuzz.sh [MINUTES] [TARGET...]
#        bash scripts/fuzz.sh --seeds     (rewrite fuzz/corpus from the almanac)
# Prints, per target: executions, coverage (edges) and features at the end,
# and the findings; exits 1 when any target found something.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh test >&2
cmake --preset asan >/dev/null
cmake --build --preset asan >&2

if [[ "${1:-}" == "--seeds" ]]; then
    rm -rf fuzz/corpus
    build/asan/fuzz/make_seeds fuzz/corpus
    exit 0
fi

minutes="${1:-10}"
shift || true
if [[ ! "$minutes" =~ ^[0-9]+$ ]] || (( minutes < 1 )); then
    echo "usage: bash scripts/fuzz.sh [MINUTES] [TARGET...]" >&2
    exit 2
fi
targets=("$@")
if (( ${#targets[@]} == 0 )); then
    for source in fuzz/fuzz_*.cpp; do
        targets+=("$(basename "$source" .cpp)")
    done
fi

runs=build/fuzz-runs
found=0
printf '%-22s %12s %8s %8s %8s  %s\n' target executions exec/s coverage features findings
for target in "${targets[@]}"; do
    work="$runs/$target"
    mkdir -p "$work/corpus" "$work/findings"
    options=(-max_total_time=$((minutes * 60)) -rss_limit_mb=2048 -timeout=10
             -print_final_stats=1 -artifact_prefix="$work/findings/")
    if [[ -f "fuzz/dict/$target.dict" ]]; then
        options+=(-dict="fuzz/dict/$target.dict")
    fi
    log="$work/log.txt"
    status=0
    "build/asan/fuzz/$target" "${options[@]}" "$work/corpus" "fuzz/corpus/$target" \
        >"$log" 2>&1 || status=$?
    runsDone=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
    speed=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo 0)
    last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
    coverage=$(grep -o 'cov: [0-9]*' <<<"$last" | grep -o '[0-9]*' || echo 0)
    features=$(grep -o 'ft: [0-9]*' <<<"$last" | grep -o '[0-9]*' || echo 0)
    findings=$(find "$work/findings" -type f | wc -l)
    if (( status != 0 || findings > 0 )); then
        found=1
        note="$findings finding(s), exit $status: see $log"
    else
        note="none"
    fi
    printf '%-22s %12s %8s %8s %8s  %s\n' "$target" "$runsDone" "$speed" "$coverage" "$features" "$note"
done
exit "$found"
