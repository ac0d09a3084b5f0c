#!/usr/bin/env bash
# Start-up of the reader beside a minimal Qt Widgets program (one QLabel):
# wall time from process start to exit after the first painted frame, and
# peak resident memory (max RSS). Builds what it needs with the release
# preset. Usage, from anywhere: bash bench/startup.sh [RUNS]   (default 10)
#
# Needs GNU time as /usr/bin/time (Debian package "time", installed by hand:
# apt-get install time; the tests do not use it, so scripts/deps.sh does not
# list it). Runs under QT_QPA_PLATFORM=offscreen, and under Xvfb (xcb) too
# when Xvfb is installed.
#
# What is timed, per run:
# - minimal_label shows its label and quits from a zero-timer set in its
#   first paintEvent: start -> first paint -> exit.
# - The reader gets a fresh XDG_CONFIG_HOME and XDG_RUNTIME_DIR (it runs
#   once per settings folder and writes its settings on exit), with a face
#   already chosen so that the first start's font dialog stays shut. The script
#   polls every millisecond for its socket (XDG_RUNTIME_DIR/tavrelon-*),
#   which it creates once it is the running copy, just before it reads its
#   settings and builds, shows and paints its window, then runs
#   `tavrelon --quit`. The running copy handles that request only from its
#   event loop, after the first frame (QT_LOGGING_RULES=qt.widgets.painting=true
#   shows the whole window, the lesson included, drawn and flushed first).
#   "socket" is spawn -> socket file, a lower bound of the first paint;
#   "exit" is spawn -> the reader's exit, an upper bound of start + first
#   paint + orderly exit (settings written) that includes the start of the
#   `--quit` process itself ("quit" column).
# Times are taken in bash (EPOCHREALTIME) around /usr/bin/time, which adds
# its own fork and exec (about a millisecond) to every figure alike.
set -euo pipefail
cd "$(dirname "$0")/.."

runs="${1:-10}"
reader=build/release/src/qt/tavrelon
label=build/release/bench/minimal_label

if [[ ! -x /usr/bin/time ]]; then
    echo "startup.sh: needs GNU time as /usr/bin/time (apt-get install time)" >&2
    exit 1
fi
cmake --build --preset release -j2 --target tavrelon minimal_label >&2

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
    if [[ -n "$xvfb_pid" ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# A read that never gets data serves as a sleep without starting a process.
mkfifo "$work/never"
exec {never}<>"$work/never"
nap() { read -r -t "$1" -u "$never" _ || true; }

# Microseconds from EPOCHREALTIME $1 to $2, as milliseconds with one decimal.
ms() {
    local a="${1/./}" b="${2/./}"
    local d=$((10#$b - 10#$a))
    printf '%d.%d' $((d / 1000)) $((d % 1000 / 100))
}

# One reader run under the platform environment in "$@"; prints
# "SOCKET_MS EXIT_MS QUIT_MS RSS_KB".
run_reader() {
    local dir
    dir="$(mktemp -d "$work/reader.XXXXXX")"
    mkdir -p "$dir/config/tavrelon" "$dir/runtime"
    chmod 700 "$dir/runtime"
    printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kestrovan\\Tavrelon]\n"FontName"="David CLM"\n' \
        >"$dir/config/tavrelon/registry.reg"
    local -a envs=(env "$@" XDG_CONFIG_HOME="$dir/config" XDG_RUNTIME_DIR="$dir/runtime")

    local t0 t1 t2 t3 pid
    t0=$EPOCHREALTIME
    "${envs[@]}" /usr/bin/time -f '%M' -o "$dir/rss" "$reader" 2>"$dir/err" &
    pid=$!
    local waited=0
    while ! compgen -G "$dir/runtime/tavrelon-*" >/dev/null; do
        if ! kill -0 "$pid" 2>/dev/null || ((waited > 20000)); then
            echo "startup.sh: the reader did not start listening:" >&2
            cat "$dir/err" >&2
            kill "$pid" 2>/dev/null || true
            return 1
        fi
        nap 0.001
        waited=$((waited + 1))
    done
    t1=$EPOCHREALTIME
    if ! "${envs[@]}" "$reader" --quit 2>>"$dir/err"; then
        echo "startup.sh: tavrelon --quit failed:" >&2
        cat "$dir/err" >&2
        return 1
    fi
    t2=$EPOCHREALTIME
    if ! wait "$pid"; then
        echo "startup.sh: the reader failed:" >&2
        cat "$dir/err" >&2
        return 1
    fi
    t3=$EPOCHREALTIME
    if ! grep -q '"Lesson"' "$dir/config/tavrelon/registry.reg"; then
        echo "startup.sh: the reader wrote no settings" >&2
        return 1
    fi
    echo "$(ms "$t0" "$t1") $(ms "$t0" "$t3") $(ms "$t1" "$t2") $(tail -n 1 "$dir/rss")"
    rm -rf "$dir"
}

# One minimal_label run; prints "- EXIT_MS - RSS_KB".
run_label() {
    local dir t0 t1
    dir="$(mktemp -d "$work/label.XXXXXX")"
    chmod 700 "$dir"
    t0=$EPOCHREALTIME
    if ! env "$@" XDG_RUNTIME_DIR="$dir" /usr/bin/time -f '%M' -o "$dir/rss" "$label" \
        2>"$dir/err"; then
        echo "startup.sh: minimal_label failed:" >&2
        cat "$dir/err" >&2
        return 1
    fi
    t1=$EPOCHREALTIME
    echo "- $(ms "$t0" "$t1") - $(tail -n 1 "$dir/rss")"
    rm -rf "$dir"
}

# Median of the numbers on stdin ("-" when there are none).
median() {
    sort -n | awk '{ v[NR] = $1 } END {
        if (NR == 0) { print "-"; exit }
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%.1f\n", m }'
}

rows=()
# bench NAME PLATFORM RUNNER ENV...: one untimed run, then $runs timed ones.
bench() {
    local name="$1" platform="$2" runner="$3"
    shift 3
    local results="$work/results"
    "$runner" "$@" >/dev/null
    : >"$results"
    for ((i = 0; i < runs; ++i)); do
        "$runner" "$@" >>"$results"
    done
    local socket exit quit rss_med rss_max
    socket="$(awk '$1 != "-" { print $1 }' "$results" | median)"
    exit="$(awk '{ print $2 }' "$results" | median)"
    quit="$(awk '$3 != "-" { print $3 }' "$results" | median)"
    rss_med="$(awk '{ print $4 }' "$results" | median)"
    rss_max="$(awk 'BEGIN { m = 0 } $4 > m { m = $4 } END { print m }' "$results")"
    rows+=("$(printf '%-13s %-9s %4d %9s %9s %9s %10.0f %10d %8.1f' "$name" "$platform" "$runs" \
        "$socket" "$exit" "$quit" "$rss_med" "$rss_max" "$(awk -v k="$rss_max" 'BEGIN { print k / 1024 }')")")
}

bench tavrelon offscreen run_reader QT_QPA_PLATFORM=offscreen
bench minimal_label offscreen run_label QT_QPA_PLATFORM=offscreen

if command -v Xvfb >/dev/null; then
    # -displayfd picks a free display and writes its number once it accepts clients.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for ((i = 0; i < 5000; ++i)); do
        [[ -s "$work/display" ]] && break
        nap 0.002
    done
    if [[ -s "$work/display" ]]; then
        display=":$(head -n 1 "$work/display")"
        bench tavrelon "xvfb" run_reader QT_QPA_PLATFORM=xcb DISPLAY="$display"
        bench minimal_label "xvfb" run_label QT_QPA_PLATFORM=xcb DISPLAY="$display"
    else
        echo "startup.sh: Xvfb did not start; offscreen figures only" >&2
        cat "$work/xvfb.log" >&2
    fi
fi

echo
echo "Start -> first paint -> exit, median of $runs runs (ms); max RSS (KiB) median and largest"
printf '%-13s %-9s %4s %9s %9s %9s %10s %10s %8s\n' program platform runs socket exit quit \
    "rss-med" "rss-max" "MiB-max"
printf '%s\n' "${rows[@]}"
