#!/usr/bin/env bash
# Many launches at once: COUNT readers (default 50) started together on one
# set of fresh settings, ROUNDS times (default 5), once with the first
# start's font dialog up (no face stored yet) and once without. Every round
# must leave exactly one reader running, every other launch handed over
# (exit 0), none refused; the one reader is then ended with --quit.
#
#   bash bench/launch_storm.sh [COUNT] [ROUNDS]    exit 1 when a round fails
#
# Runs the release build's reader offscreen (build it first with the
# release preset), each round in folders of its own. Prints one line per
# round: launches handed over, refused, still running once the others have
# ended, and the time from the first launch until they had.
set -euo pipefail
cd "$(dirname "$0")/.."

count="${1:-50}"
rounds="${2:-5}"
reader="${TAVRELON:-build/release/src/qt/tavrelon}"
if [[ ! -x "$reader" ]]; then
    echo "no reader at $reader (build with: cmake --build --preset release)" >&2
    exit 2
fi
reader="$(realpath "$reader")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

failed=0
printf '%-16s %5s %9s %11s %8s %7s %9s\n' dialog round launches handed-over refused running seconds
for dialog in with without; do
    for ((round = 1; round <= rounds; ++round)); do
        dir="$work/$dialog-$round"
        mkdir -p "$dir/config/tavrelon" "$dir/run" "$dir/out"
        chmod 700 "$dir/run"
        {
            printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kestrovan\\Tavrelon]\n'
            [[ "$dialog" == without ]] && printf '"FontName"="David CLM"\n'
        } >"$dir/config/tavrelon/registry.reg"
        start=$(date +%s.%N)
        for ((i = 0; i < count; ++i)); do
            (
                env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen \
                    XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/run" \
                    TAVRELON_TODAY=2000-01-01 "$reader" >"$dir/out/$i.out" 2>"$dir/out/$i.err"
                echo $? >"$dir/out/$i.status"
            ) &
        done
        # Until all but one have ended (or a minute has passed).
        for ((wait = 0; wait < 600; ++wait)); do
            ended=$(find "$dir/out" -name '*.status' | wc -l)
            ((ended >= count - 1)) && break
            sleep 0.1
        done
        end=$(date +%s.%N)
        sleep 0.5  # a second reader, if any, would be running by now
        ended=$(find "$dir/out" -name '*.status' | wc -l)
        handed=$(cat "$dir/out/"*.status 2>/dev/null | grep -cx 0 || true)
        refused=$((ended - handed))
        running=$((count - ended))
        seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }')
        note=""
        if ((running != 1 || refused != 0)); then
            failed=1
            note="  FAILED: $(cat "$dir/out/"*.err | sort | uniq -c | head -3 | tr '\n' ';')"
        fi
        printf '%-16s %5d %9d %11d %8d %7d %9s%s\n' "$dialog" "$round" "$count" "$handed" \
            "$refused" "$running" "$seconds" "$note"
        env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$dir/config" \
            XDG_RUNTIME_DIR="$dir/run" "$reader" --quit || failed=1
        wait
    done
done
exit "$failed"
