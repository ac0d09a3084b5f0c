#!/usr/bin/env bash
# The reader's speed and memory beside what a Qt developer would use instead,
# as one table: a row per comparison with our figure, the reference measured
# in the same run on the same machine, their ratio (or difference), the goal
# and whether it holds. Builds what it needs with the release preset.
#
#   bash bench/run.sh            exit 0 when every row holds, 1 otherwise
#
# Every figure is CPU time. The two sides of a row are timed interleaved
# (Google Benchmark's random interleaving of repetitions; start-ups in
# alternation), the ratio is taken repetition by repetition, and a row shows
# the median ratio, the range of the ratios ("spread") and holds on the
# median. The times shown are each side's median.
#
# Rows (see each program's head for the details):
#   layout      LayoutDocument vs QTextLayout over Psalm 119, 240 and 520 px
#               (layout_bench): ours at least 25x faster
#   open        the Right arrow to the painted page vs QTextDocument given
#               the lesson as HTML, laid out and its page drawn (open_bench):
#               ours at least 6x faster; two rows without a goal follow it,
#               the floor under it (the page's paint alone, ours and Qt's)
#   scroll      one row down and up on Psalm 119 vs the same page painted
#               whole (open_bench): at least 8x faster
#   uncompress  UnCompress vs libdeflate over every lesson (palmdoc_bench):
#               at least 1.4x faster; and vs zlib's inflate: at least as fast
#   search      a search that finds nothing, after the first (the lessons
#               decoded are kept), vs memmem over every lesson's decoded bytes
#               (search_bench): within 3x; the first such search vs loading
#               (decompressing) every lesson: within 1.2x; listing
#               every match of "the" and of the Name (what --search and the
#               results list do) vs decompressing every lesson and scanning
#               it with memchr for the pattern's last byte: within 3x
#   start-up    process start -> first painted lesson -> exit, the reader vs
#               a one-label Qt Widgets program (launch, minimal_label), both
#               ending themselves after their first frame: within 1.15x, and
#               peak RSS within 5 MiB of the label's; the reader with the
#               faces' cache its previous start left (every start but the
#               first), and without a goal, with none (a first start); and
#               once, the first frame read back from the display against
#               the page painted afresh: no pixel apart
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

# Every case of a program, its repetitions interleaved at random with those
# of the other cases (so load that comes and goes falls on both sides of a
# comparison alike), CPU time per repetition from Google Benchmark's JSON
# file (the console may show a program's own table; the CSV writer refuses
# interleaved cases whose counters differ). One line a case:
# "NAME MEDIAN T1 T2 ...", microseconds, the repetitions in the order run.
repetitions=9
medians() {
    "$@" --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
        --benchmark_out="$work/out.json" --benchmark_out_format=json >/dev/null 2>&1
    awk '
        function value(line) { sub(/^[^:]*: */, "", line); sub(/,$/, "", line); gsub(/"/, "", line); return line }
        /^ *"name":/ { name = value($0) }
        /^ *"run_type":/ { single = value($0) == "iteration" }
        /^ *"cpu_time":/ { t = value($0) + 0 }
        /^ *"time_unit":/ && single {
            unit = value($0)
            if (unit == "ns") t /= 1000; else if (unit == "ms") t *= 1000; else if (unit == "s") t *= 1e6
            if (!(name in count)) order[++names] = name
            times[name] = times[name] " " t; v[name, ++count[name]] = t }
        END {
            for (k = 1; k <= names; ++k) {
                name = order[k]; n = count[name]
                for (i = 1; i <= n; ++i) s[i] = v[name, i]
                for (i = 2; i <= n; ++i)
                    for (j = i; j > 1 && s[j - 1] > s[j]; --j) { x = s[j]; s[j] = s[j - 1]; s[j - 1] = x }
                m = (n % 2) ? s[(n + 1) / 2] : (s[n / 2] + s[n / 2 + 1]) / 2
                print name, m times[name] } }' "$work/out.json"
}
# A line of the same form from values on standard input: series NAME.
series() {
    awk -v name="$1" '{ v[++n] = $1; times = times " " $1 }
        END {
            for (i = 1; i <= n; ++i) s[i] = v[i]
            for (i = 2; i <= n; ++i)
                for (j = i; j > 1 && s[j - 1] > s[j]; --j) { x = s[j]; s[j] = s[j - 1]; s[j - 1] = x }
            print name, ((n % 2) ? s[(n + 1) / 2] : (s[n / 2] + s[n / 2 + 1]) / 2) times }'
}
# The median time of case $2 in the file $1.
pick() {
    awk -v n="$2" '$1 == n { print $2; found = 1 } END { if (!found) exit 1 }' "$1" || {
        echo "run.sh: no result for $2" >&2
        exit 1
    }
}
# The ratio of cases $2 and $3 of file $1 ($2's time over $3's), repetition
# by repetition: "MEDIAN MIN MAX" of those ratios.
ratios() {
    awk -v a="$2" -v b="$3" '
        $1 == a { n = split($0, x, " ") } $1 == b { m = split($0, y, " ") }
        END {
            if (n == 0 || m == 0) exit 1
            k = (n < m ? n : m) - 2
            for (i = 1; i <= k; ++i) r[i] = x[i + 2] / y[i + 2]
            for (i = 2; i <= k; ++i)
                for (j = i; j > 1 && r[j - 1] > r[j]; --j) { t = r[j]; r[j] = r[j - 1]; r[j - 1] = t }
            printf "%.2f %.2f %.2f\n", (k % 2) ? r[(k + 1) / 2] : (r[k / 2] + r[k / 2 + 1]) / 2, r[1], r[k] }' \
        "$1" || {
        echo "run.sh: no results for $2 and $3" >&2
        exit 1
    }
}

rows=()
failed=0
# row NAME OURS REFERENCE RATIO GOAL HOLDS(yes/no/-) [SPREAD]
row() {
    rows+=("$(printf '%-38s %10s %10s %7s %13s %9s  %s' "$1" "$2" "$3" "$4" "${7:--}" "$5" "$6")")
    [[ "$6" != "no" ]] || failed=1
}
# compare faster|within NAME FILE OURS_CASE REF_CASE GOAL: as faster and
# within, from the ratio of each repetition to its interleaved counterpart;
# the row holds on the median ratio and shows the ratios' range beside it.
compare() {
    local median low high holds
    if [[ "$1" == faster ]]; then
        read -r median low high < <(ratios "$3" "$5" "$4")
        holds=$(awk -v r="$median" -v g="$6" 'BEGIN { print (r >= g) ? "yes" : "no" }')
        set -- "$2" "$3" "$4" "$5" ">= ${6}x"
    else
        read -r median low high < <(ratios "$3" "$4" "$5")
        holds=$(awk -v r="$median" -v g="$6" 'BEGIN { print (r <= g) ? "yes" : "no" }')
        set -- "$2" "$3" "$4" "$5" "<= ${6}x"
    fi
    row "$1" "$(us "$(pick "$2" "$3")")" "$(us "$(pick "$2" "$4")")" "${median}x" "$5" "$holds" \
        "${low}-${high}x"
}
us() { awk -v t="$1" 'BEGIN { if (t >= 1000) printf "%.2f ms", t / 1000; else printf "%.1f us", t }'; }

echo "layout ..." >&2
medians "$bin/layout_bench" --benchmark_filter=psalm119 >"$work/layout"
for width in 240 520; do
    compare faster "layout Psalm 119 at $width px" "$work/layout" \
        BM_LayoutDocument/psalm119/$width BM_QTextLayout/psalm119/$width 25
done

echo "open ..." >&2
medians "$bin/open_bench" >"$work/open"
compare faster "open a lesson (Right arrow)" "$work/open" \
    BM_OpenLesson/iterations:489 BM_QTextDocumentOpen/iterations:489 6
read -r ratio low high < <(ratios "$work/open" BM_QTextDocumentOpen/iterations:489 \
    BM_PaintPage/iterations:489)
row "  floor: its page's paint alone" "$(us "$(pick "$work/open" BM_PaintPage/iterations:489)")" \
    "$(us "$(pick "$work/open" BM_QTextDocumentOpen/iterations:489)")" "${ratio}x" "-" "-" \
    "${low}-${high}x"
read -r ratio low high < <(ratios "$work/open" BM_QTextDocumentDraw/iterations:489 \
    BM_PaintPage/iterations:489)
row "  Qt's paint of the same page" "$(us "$(pick "$work/open" BM_PaintPage/iterations:489)")" \
    "$(us "$(pick "$work/open" BM_QTextDocumentDraw/iterations:489)")" "${ratio}x" "-" "-" \
    "${low}-${high}x"

echo "uncompress ..." >&2
medians "$bin/palmdoc_bench" --benchmark_filter=Lessons >"$work/palmdoc"
compare faster "UnCompress every lesson (libdeflate)" "$work/palmdoc" \
    BM_UnCompressLessons BM_LibdeflateLessons 1.4
compare faster "UnCompress every lesson (zlib)" "$work/palmdoc" \
    BM_UnCompressLessons BM_InflateLessons 1.0

echo "search ..." >&2
medians "$bin/search_bench" --benchmark_filter='SearchFindsNothing|MemmemFloor' >"$work/search"
compare within "search again finding nothing (memmem)" "$work/search" \
    BM_SearchFindsNothing BM_MemmemFloor 3
medians "$bin/search_bench" --benchmark_filter='FirstSearchFindsNothing|DecompressFloor' \
    >"$work/first"
compare within "first search finding nothing (decode)" "$work/first" \
    BM_FirstSearchFindsNothing BM_DecompressFloor 1.2
medians "$bin/search_bench" --benchmark_filter='ListEveryMatch|ListFloor' >"$work/list"
compare within "every match of \"the\" (memchr)" "$work/list" \
    BM_ListEveryMatch/0 BM_ListFloor/0 3
compare within "every match of the Name (memchr)" "$work/list" \
    BM_ListEveryMatch/1 BM_ListFloor/1 3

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
# A settings folder ($1) with only the face chosen, so the first start's
# dialog stays shut.
config() {
    rm -rf "$1"
    mkdir -p "$1/tavrelon"
    printf 'REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kestrovan\\Tavrelon]\n"FontName"="David CLM"\n' \
        >"$1/tavrelon/registry.reg"
}
# The reader starts as it does every day: with the settings and the faces'
# cache (what it learnt of its glyphs) its previous start left, in folders
# of the run's own that the untimed first round fills. Timed beside it, a
# first start: settings naming only the face, and no faces' cache.
config "$work/config"
launch() {
    env "${platform[@]}" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
        TAVRELON_EXIT_AFTER_FIRST_FRAME=1 "$bin/launch" "$@"
}
: >"$work/reader.txt"
: >"$work/label.txt"
: >"$work/cold.txt"
# 31 pairs: a start's CPU time varies by a fifth from one start to the next
# on a shared machine, and the median of 15 ratios moved by up to 0.07
# between runs of the same build (1.08x to 1.15x).
rounds=31
for ((i = -1; i < rounds; ++i)); do  # a first round untimed: caches warm
    r="$(launch "$reader")"
    l="$(launch "$bin/minimal_label")"
    config "$work/first"
    c="$(env "${platform[@]}" XDG_CONFIG_HOME="$work/first" XDG_CACHE_HOME="$work/cold-cache" \
        TAVRELON_EXIT_AFTER_FIRST_FRAME=1 "$bin/launch" "$reader")"
    rm -rf "$work/cold-cache"
    if ((i >= 0)); then
        echo "$r" >>"$work/reader.txt"
        echo "$l" >>"$work/label.txt"
        echo "$c" >>"$work/cold.txt"
    fi
done
# CPU time (the third field), each reader run paired with the label run
# that followed it.
{
    awk '{ print $3 }' "$work/reader.txt" | series reader
    awk '{ print $3 }' "$work/label.txt" | series label
} >"$work/start"
compare within "start-up to the first frame (label)" "$work/start" reader label 1.15
awk '{ print $3 }' "$work/cold.txt" | series cold >>"$work/start"
read -r ratio low high < <(ratios "$work/start" cold label)
row "  the first start (no face cache)" "$(us "$(pick "$work/start" cold)")" \
    "$(us "$(pick "$work/start" label)")" "${ratio}x" "-" "-" "${low}-${high}x"
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
rss_ours="$(awk '{ print $2 }' "$work/reader.txt" | median)"
rss_ref="$(awk '{ print $2 }' "$work/label.txt" | median)"
rss_more=$(awk -v a="$rss_ours" -v b="$rss_ref" 'BEGIN { printf "%.1f", (a - b) / 1024 }')
row "start-up peak RSS (label)" "$(awk -v k="$rss_ours" 'BEGIN { printf "%.1f MiB", k / 1024 }')" \
    "$(awk -v k="$rss_ref" 'BEGIN { printf "%.1f MiB", k / 1024 }')" "+${rss_more} MiB" "<= +5 MiB" \
    "$(awk -v d="$rss_more" 'BEGIN { print (d <= 5) ? "yes" : "no" }')"

# Once a run: the first frame the display shows, read back from it, against
# the page the reader paints afresh at that moment (0 pixels apart: the
# whole page was there).
apart="$(env "${platform[@]}" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
    TAVRELON_EXIT_AFTER_FIRST_FRAME=1 TAVRELON_CHECK_FIRST_FRAME=1 "$reader" 2>&1 >/dev/null |
    awk '/first frame:/ { print $4 }' || true)"
row "first frame shows the whole page" "${apart:-?} px" "-" "-" "0 px apart" \
    "$([[ "$apart" == 0 ]] && echo yes || echo no)"

echo "memory ..." >&2
read -r first after < <("$bin/open_bench" --memory 2>/dev/null)
grown=$(awk -v a="$after" -v b="$first" 'BEGIN { printf "%.2f", (a - b) / 1024 }')
row "RSS after all 163 lessons (first)" "$(awk -v k="$after" 'BEGIN { printf "%.1f MiB", k / 1024 }')" \
    "$(awk -v k="$first" 'BEGIN { printf "%.1f MiB", k / 1024 }')" "+${grown} MiB" "<= +2 MiB" \
    "$(awk -v d="$grown" 'BEGIN { print (d <= 2) ? "yes" : "no" }')"

# Scrolling: the rows still in view keep their pixels, moved in the back
# buffer; only the row that came into view is drawn (open_bench).
compare faster "scroll one row (Psalm 119)" "$work/open" BM_ScrollOneRow BM_RepaintPage 8

echo
echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)"
printf '%-38s %10s %10s %7s %13s %9s  %s\n' comparison ours reference ratio spread goal holds
printf '%s\n' "${rows[@]}"
exit "$failed"
