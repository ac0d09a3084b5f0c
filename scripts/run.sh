#!/usr/bin/env bash
# Sets up what is missing, builds the reader and starts it. Arguments are
# passed to the reader (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."

# Everything but the reader's own output goes to stderr, so that
# `scripts/run.sh --print > lesson.txt` holds just the lesson.
bash scripts/deps.sh run >&2
cmake --preset release >&2
cmake --build --preset release --target tavrelon >&2
exec ./build/release/src/qt/tavrelon "$@"
