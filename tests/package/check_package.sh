#!/usr/bin/env bash
# The reader as the desktop installs it: the desktop entry and the AppStream
# metadata pass Debian 12's validators, and `cpack -G DEB` makes a package
# with the program, its menu entry, its description and every icon, which
# names what it needs to run.
# Usage: check_package.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir="$1"
build_dir="$2"

desktop-file-validate "$source_dir/resources/desktop/tavrelon.desktop"
appstreamcli validate --no-net "$source_dir/resources/desktop/tavrelon.metainfo.xml"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
(cd "$build_dir" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || {
    cat "$out/cpack.log"
    exit 1
}
deb=("$out"/tavrelon_*.deb)
[[ -f "${deb[0]}" ]] || { echo "no package was written"; exit 1; }

contents="$(dpkg-deb -c "${deb[0]}" | awk '{print $6}')"
for file in ./usr/bin/tavrelon ./usr/share/applications/tavrelon.desktop \
    ./usr/share/metainfo/tavrelon.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/tavrelon.svg \
    ./usr/share/icons/hicolor/16x16/apps/tavrelon.png \
    ./usr/share/icons/hicolor/48x48/apps/tavrelon.png \
    ./usr/share/icons/hicolor/256x256/apps/tavrelon.png; do
    grep -qxF "$file" <<<"$contents" || { echo "missing from the package: $file"; exit 1; }
done
if grep -q '^./usr/bin/almanac$' <<<"$contents"; then
    echo "the content tool does not belong in the reader's package"
    exit 1
fi

depends="$(dpkg-deb -f "${deb[0]}" Depends)"
for needed in libqt6widgets6 qt6-qpa-plugins libc6; do
    grep -q "$needed" <<<"$depends" || { echo "Depends lacks $needed: $depends"; exit 1; }
done
[[ "$(dpkg-deb -f "${deb[0]}" Package)" == tavrelon ]]
[[ "$(dpkg-deb -f "${deb[0]}" Version)" == 1.84b ]]
# Read whole first: grep -q ends at its first match, and under pipefail the
# writer's SIGPIPE would then fail the check whenever it had more to write.
description="$(dpkg-deb -f "${deb[0]}" Description)"
grep -q "Hebrew date" <<<"$description"
echo "package ok: ${deb[0]##*/}"
