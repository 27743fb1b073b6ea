#!/bin/sh
# The installed program: cmake --install of the build tree into a fresh prefix outside the
# source tree; every file in its place, the desktop entry and the AppStream metainfo valid
# (desktop-file-validate, appstreamcli validate), the manual pages rendering without warnings
# (groff), and the installed binary showing the same first screen as the one in the build tree,
# with the resources it finds beside itself.
#   validate.sh BUILD_DIR
set -eu
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/parlomat bin/parlomat-fx share/parlomat/Res/bmf15.bmf share/parlomat/Res/splash_top.png \
         share/applications/org.parlomat.Parlomat.desktop share/metainfo/org.parlomat.Parlomat.metainfo.xml \
         share/man/man1/parlomat.1 share/man/man1/parlomat-fx.1 \
         share/icons/hicolor/16x16/apps/org.parlomat.Parlomat.png \
         share/icons/hicolor/64x64/apps/org.parlomat.Parlomat.png \
         share/icons/hicolor/256x256/apps/org.parlomat.Parlomat.png \
         share/icons/hicolor/scalable/apps/org.parlomat.Parlomat.svg; do
    [ -e "$prefix/$f" ] || { echo "not installed: $f" >&2; exit 1; }
done
desktop-file-validate "$prefix/share/applications/org.parlomat.Parlomat.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/org.parlomat.Parlomat.metainfo.xml"
# The manual pages render without a warning.
for page in parlomat parlomat-fx; do
    warnings=$(groff -man -t -Tutf8 -ww -z "$prefix/share/man/man1/$page.1" 2>&1)
    [ -z "$warnings" ] || { echo "$page.1: $warnings" >&2; exit 1; }
done

# The first-language screen, from the installed binary and from the build tree's.
"$(dirname "$0")/same-first-screen.sh" "$prefix/bin/parlomat" "$build" "$tmp"
"$prefix/bin/parlomat-fx" --list >/dev/null
echo "installed tree valid"
