#!/usr/bin/env bash
# Installs the Debian packages that building (and, with "test", testing) needs,
# only those that are missing. Usage: scripts/deps.sh run|test
set -euo pipefail

profile="${1:-run}"

# To build and run the reader and its tools; qt6-wayland gives a Wayland
# desktop a native window rather than one scaled through XWayland.
packages=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev libfribidi-dev libpng-dev
    culmus qt6-wayland
)
# To build and run every test, the sanitizer build, the fuzzers and the benchmarks.
if [[ "$profile" == "test" ]]; then
    packages+=(libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev libdeflate-dev clang clang-format libclang-rt-14-dev faketime
               xvfb xclip weston wl-clipboard
               desktop-file-utils appstream dpkg-dev lintian)
fi

missing=()
for p in "${packages[@]}"; do
    status="$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)"
    [[ "$status" == "installed" ]] || missing+=("$p")
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

sudo=()
if [[ "$(id -u)" != 0 ]]; then
    sudo=(sudo)
fi
echo "Installing missing packages: ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
