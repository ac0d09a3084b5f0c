#!/usr/bin/env bash
# Times `tavrelon --lesson-for` over 1900-01-01..2200-12-31 (109,938 lines),
# output discarded, with the release build. Usage: bench/lesson_for.sh [TAVRELON]
set -euo pipefail
cd "$(dirname "$0")/.."

exe="${1:-build/release/src/qt/tavrelon}"
if [[ ! -x "$exe" ]]; then
    echo "no $exe: build it first (cmake --build --preset release --target tavrelon)" >&2
    exit 1
fi
range="1900-01-01..2200-12-31"

if command -v hyperfine >/dev/null; then
    hyperfine --warmup 3 --runs 20 --output=null "$exe --lesson-for $range"
else
    time "$exe" --lesson-for "$range" >/dev/null
fi
