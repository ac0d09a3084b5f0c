#!/usr/bin/env bash
# The reader's speed and memory beside what a Qt developer would use instead,
# as one table: a row per comparison with our figure, the reference measured
# in the same run on the same machine, their ratio (or difference), the goal
# and whether it holds. Builds what it needs with the release preset.
#
#   bash bench/run.sh            exit 0 when every row holds, 1 otherwise
#
# Rows (medians of repeated runs; see each program's head for the details):
#   layout      LayoutDocument vs QTextLayout over Psalm 119, 240 and 520 px
#               (layout_bench): ours at least 10x faster
#   open        the Right arrow to the painted page vs QTextDocument given
#               the lesson as HTML, laid out and its page drawn (open_bench):
#               ours at least 5x faster; two rows without a goal follow it,
#               the floor under it (the page's paint alone, ours and Qt's)
#   uncompress  UnCompress vs zlib inflate over every lesson (palmdoc_bench):
#               at least as fast
#   search      a search that finds nothing vs decompressing every lesson and
#               scanning it with memchr (search_bench): within 1.5x; listing
#               every match of "the" and of the Name (what --search and the
#               results list do) vs the same floor: within 3x
#   start-up    process start -> first painted lesson -> exit, the reader vs
#               a one-label Qt Widgets program (launch, minimal_label), both
#               ending themselves after their first frame: within 1.3x, and
#               peak RSS within 8 MiB of the label's
#   memory      RSS after paging through all 163 lessons twice vs after the
#               first (open_bench --memory): at most 2 MiB more
# Start-ups run under Xvfb (the xcb platform, as a desktop reader runs) when
# Xvfb is installed, else offscreen; the rest runs offscreen.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh test >&2
cmake --preset release >/dev/null
cmake --build --preset release --target tavrelon layout_bench open_bench palmdoc_bench \
    search_bench launch minimal_label >&2

bin=build/release/bench
reader=build/release/src/qt/tavrelon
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
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Five repetitions of each case, medians only, from Google Benchmark's CSV
# file (the console may show a program's own table): "NAME MICROSECONDS" a
# case, the name without its "_median".
medians() {
    "$@" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_out="$work/out.csv" --benchmark_out_format=csv >/dev/null 2>&1
    awk -F, '$1 ~ /_median"$/ {
            name = $1; gsub(/"/, "", name); sub(/_median$/, "", name)
            t = $3; unit = $5
            if (unit == "ns") t /= 1000; else if (unit == "ms") t *= 1000; else if (unit == "s") t *= 1e6
            print name, t }' "$work/out.csv"
}
# The median time of case $2 in the file $1.
pick() {
    awk -v n="$2" '$1 == n { print $2; found = 1 } END { if (!found) exit 1 }' "$1" || {
        echo "run.sh: no result for $2" >&2
        exit 1
    }
}

rows=()
failed=0
# row NAME OURS REFERENCE RATIO GOAL HOLDS(yes/no/-)
row() {
    rows+=("$(printf '%-34s %12s %12s %8s %10s  %s' "$@")")
    [[ "$6" != "no" ]] || failed=1
}
# faster NAME OURS_US REF_US GOAL: ours at least GOAL times faster.
faster() {
    local ratio holds
    ratio=$(awk -v a="$2" -v b="$3" 'BEGIN { printf "%.2f", b / a }')
    holds=$(awk -v r="$ratio" -v g="$4" 'BEGIN { print (r >= g) ? "yes" : "no" }')
    row "$1" "$(us "$2")" "$(us "$3")" "${ratio}x" ">= ${4}x" "$holds"
}
# within NAME OURS REF GOAL: ours at most GOAL times the reference.
within() {
    local ratio holds
    ratio=$(awk -v a="$2" -v b="$3" 'BEGIN { printf "%.2f", a / b }')
    holds=$(awk -v r="$ratio" -v g="$4" 'BEGIN { print (r <= g) ? "yes" : "no" }')
    row "$1" "$(us "$2")" "$(us "$3")" "${ratio}x" "<= ${4}x" "$holds"
}
us() { awk -v t="$1" 'BEGIN { if (t >= 1000) printf "%.2f ms", t / 1000; else printf "%.1f us", t }'; }

echo "layout ..." >&2
medians "$bin/layout_bench" --benchmark_filter=psalm119 >"$work/layout"
for width in 240 520; do
    ours="$(pick "$work/layout" BM_LayoutDocument/psalm119/$width)"
    ref="$(pick "$work/layout" BM_QTextLayout/psalm119/$width)"
    faster "layout Psalm 119 at $width px" "$ours" "$ref" 10
done

echo "open ..." >&2
medians "$bin/open_bench" >"$work/open"
open_ours="$(pick "$work/open" BM_OpenLesson/iterations:489)"
open_ref="$(pick "$work/open" BM_QTextDocumentOpen/iterations:489)"
paint_ours="$(pick "$work/open" BM_PaintPage/iterations:489)"
paint_ref="$(pick "$work/open" BM_QTextDocumentDraw/iterations:489)"
faster "open a lesson (Right arrow)" "$open_ours" "$open_ref" 5
row "  floor: its page's paint alone" "$(us "$paint_ours")" "$(us "$open_ref")" \
    "$(awk -v a="$paint_ours" -v b="$open_ref" 'BEGIN { printf "%.2fx", b / a }')" "-" "-"
row "  Qt's paint of the same page" "$(us "$paint_ours")" "$(us "$paint_ref")" \
    "$(awk -v a="$paint_ours" -v b="$paint_ref" 'BEGIN { printf "%.2fx", b / a }')" "-" "-"

echo "uncompress ..." >&2
medians "$bin/palmdoc_bench" --benchmark_filter=Lessons >"$work/palmdoc"
ours="$(pick "$work/palmdoc" BM_UnCompressLessons)"
ref="$(pick "$work/palmdoc" BM_InflateLessons)"
faster "UnCompress every lesson (zlib)" "$ours" "$ref" 1.0

echo "search ..." >&2
medians "$bin/search_bench" --benchmark_filter='FindsNothing|Floor' >"$work/search"
ours="$(pick "$work/search" BM_SearchFindsNothing)"
ref="$(pick "$work/search" BM_DecompressAndScanFloor)"
within "search finding nothing (memchr)" "$ours" "$ref" 1.5
medians "$bin/search_bench" --benchmark_filter='ListEveryMatch|ListFloor' >"$work/list"
ours="$(pick "$work/list" BM_ListEveryMatch/0)"
ref="$(pick "$work/list" BM_ListFloor/0)"
within "every match of \"the\" (memchr)" "$ours" "$ref" 3
ours="$(pick "$work/list" BM_ListEveryMatch/1)"
ref="$(pick "$work/list" BM_ListFloor/1)"
within "every match of the Name (memchr)" "$ours" "$ref" 3

echo "start-up ..." >&2
platform=(QT_QPA_PLATFORM=offscreen)
if command -v Xvfb >/dev/null; then
    # -displayfd picks a free display and writes its number once it serves.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    for ((i = 0; i < 500; ++i)); do
        [[ -s "$work/display" ]] && break
        sleep 0.02
    done
    if [[ -s "$work/display" ]]; then
        platform=(QT_QPA_PLATFORM=xcb DISPLAY=":$(head -n 1 "$work/display")")
    else
        echo "run.sh: Xvfb did not start; start-ups run offscreen" >&2
    fi
fi
# A settings folder with the face chosen, so the first start's dialog stays
# shut; fresh for every run, as the reader writes its settings on exit.
config() {
    rm -rf "$work/config"
    mkdir -p "$work/config/tavrelon"
    printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kestrovan\\Tavrelon]\n"FontName"="David CLM"\n' \
        >"$work/config/tavrelon/registry.reg"
}
launch() {
    env "${platform[@]}" XDG_CONFIG_HOME="$work/config" TAVRELON_EXIT_AFTER_FIRST_FRAME=1 \
        "$bin/launch" "$@"
}
: >"$work/reader.txt"
: >"$work/label.txt"
rounds=15
for ((i = -1; i < rounds; ++i)); do  # a first round untimed: caches warm
    config
    r="$(launch "$reader")"
    l="$(launch "$bin/minimal_label")"
    if ((i >= 0)); then
        echo "$r" >>"$work/reader.txt"
        echo "$l" >>"$work/label.txt"
    fi
done
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
start_ours="$(awk '{ print $1 }' "$work/reader.txt" | median)"
start_ref="$(awk '{ print $1 }' "$work/label.txt" | median)"
rss_ours="$(awk '{ print $2 }' "$work/reader.txt" | median)"
rss_ref="$(awk '{ print $2 }' "$work/label.txt" | median)"
within "start-up to the first frame (label)" "$start_ours" "$start_ref" 1.3
rss_more=$(awk -v a="$rss_ours" -v b="$rss_ref" 'BEGIN { printf "%.1f", (a - b) / 1024 }')
row "start-up peak RSS (label)" "$(awk -v k="$rss_ours" 'BEGIN { printf "%.1f MiB", k / 1024 }')" \
    "$(awk -v k="$rss_ref" 'BEGIN { printf "%.1f MiB", k / 1024 }')" "+${rss_more} MiB" "<= +8 MiB" \
    "$(awk -v d="$rss_more" 'BEGIN { print (d <= 8) ? "yes" : "no" }')"

echo "memory ..." >&2
read -r first after < <("$bin/open_bench" --memory 2>/dev/null)
grown=$(awk -v a="$after" -v b="$first" 'BEGIN { printf "%.2f", (a - b) / 1024 }')
row "RSS after all 163 lessons (first)" "$(awk -v k="$after" 'BEGIN { printf "%.1f MiB", k / 1024 }')" \
    "$(awk -v k="$first" 'BEGIN { printf "%.1f MiB", k / 1024 }')" "+${grown} MiB" "<= +2 MiB" \
    "$(awk -v d="$grown" 'BEGIN { print (d <= 2) ? "yes" : "no" }')"

# Scrolling: the rows still in view keep their pixels, moved in the back
# buffer; only the row that came into view is drawn (open_bench).
scroll_ours="$(pick "$work/open" BM_ScrollOneRow)"
scroll_ref="$(pick "$work/open" BM_RepaintPage)"
faster "scroll one row (Psalm 119)" "$scroll_ours" "$scroll_ref" 8

echo
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)"
printf '%-34s %12s %12s %8s %10s  %s\n' comparison ours reference ratio goal holds
printf '%s\n' "${rows[@]}"
exit "$failed"
