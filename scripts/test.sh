#!/usr/bin/env bash
# Sets up what is missing, builds everything and runs every test: the normal
# build first, then the core tests and fuzz targets under ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh test

cmake --preset release
cmake --build --preset release
ctest --preset release

cmake --preset asan
cmake --build --preset asan
ctest --preset asan
