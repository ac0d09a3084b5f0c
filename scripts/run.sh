#!/usr/bin/env bash
# Sets up what is missing, builds the reader and starts it. Arguments are
# passed to the reader (try --help).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh run
cmake --preset release >/dev/null
cmake --build --preset release --target tavrelon
exec ./build/release/src/qt/tavrelon "$@"
