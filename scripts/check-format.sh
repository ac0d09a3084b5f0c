#!/usr/bin/env bash
# Fails when a C++ file of the project is not formatted as .clang-format says.
# Usage: scripts/check-format.sh   (fix with: clang-format -i FILE...)
set -euo pipefail
cd "$(dirname "$0")/.."
find src tests tools bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run --Werror
