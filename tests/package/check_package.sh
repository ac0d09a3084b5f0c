#!/usr/bin/env bash
# The reader as the desktop installs it: the desktop entry and the AppStream
# metadata pass Debian 12's validators, and `cpack -G DEB` makes a package
# with the program, its menu entry, its description, every icon, its manual
# page, copyright file and changelog, which names what it needs to run and
# which lintian passes without an error or a warning.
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
    ./usr/share/icons/hicolor/256x256/apps/tavrelon.png \
    ./usr/share/man/man1/tavrelon.1.gz \
    ./usr/share/doc/tavrelon/copyright ./usr/share/doc/tavrelon/changelog.gz; do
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
# On a Wayland desktop Qt's Wayland plugin gives a native window.
grep -q qt6-wayland <<<"$(dpkg-deb -f "${deb[0]}" Recommends)"
[[ "$(dpkg-deb -f "${deb[0]}" Package)" == tavrelon ]]
[[ "$(dpkg-deb -f "${deb[0]}" Version)" == 1.84b ]]
# Read whole first: grep -q ends at its first match, and under pipefail the
# writer's SIGPIPE would then fail the check whenever it had more to write.
description="$(dpkg-deb -f "${deb[0]}" Description)"
grep -q "Hebrew date" <<<"$description"

mkdir "$out/root"
dpkg-deb -x "${deb[0]}" "$out/root"
doc="$out/root/usr/share/doc/tavrelon"

# The copyright file's header comment is NOTICE, line for line.
awk '/^Comment:/ { inside = 1; next } inside && !/^ / { exit } inside' "$doc/copyright" |
    sed -e 's/^ \.$//' -e 's/^ //' >"$out/notice"
diff -u "$source_dir/NOTICE" "$out/notice" || { echo "the copyright file does not carry NOTICE"; exit 1; }

# The changelog's latest entry is the package's version.
gzip -dc "$doc/changelog.gz" >"$out/changelog"
logged="$(dpkg-parsechangelog -l "$out/changelog" -S Version)"
version="$(dpkg-deb -f "${deb[0]}" Version)"
[[ "$logged" == "$version" ]] || { echo "the changelog's latest entry is $logged, not $version"; exit 1; }

# The manual page names every option that --help lists.
page="$(gzip -dc "$out/root/usr/share/man/man1/tavrelon.1.gz" | sed 's/\\-/-/g')"
help="$("$build_dir/src/qt/tavrelon" --help)"
for option in $(grep -oE -- '--[a-z][a-z-]*' <<<"$help" | sort -u); do
    grep -qF -- "$option" <<<"$page" || { echo "the manual page lacks $option"; exit 1; }
done

# Debian's own package checker: no error and no warning.
status=0
report="$(lintian --fail-on error,warning "${deb[0]}" 2>&1)" || status=$?
grep -v '^running with root privileges' <<<"$report" || true
((status == 0)) || { echo "lintian found errors or warnings (exit $status)"; exit 1; }
echo "package ok: ${deb[0]##*/}"
