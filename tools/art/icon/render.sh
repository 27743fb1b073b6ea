#!/bin/sh
# Renders the application icon (org.parlomat.Parlomat.svg) into the PNG sizes of the hicolor
# icon theme under data/icons/, and copies the SVG as the scalable one. Needs rsvg-convert
# (Debian librsvg2-bin). The PNGs are committed; building needs none of this.
set -eu
HERE=$(cd "$(dirname "$0")" && pwd)
OUT=$(cd "$HERE/../../.." && pwd)/data/icons/hicolor
command -v rsvg-convert >/dev/null || { echo "rsvg-convert missing (apt-get install librsvg2-bin)" >&2; exit 1; }
for n in 16 24 32 48 64 128 256; do
    mkdir -p "$OUT/${n}x${n}/apps"
    rsvg-convert --format=png -w "$n" -h "$n" "$HERE/org.parlomat.Parlomat.svg" -o "$OUT/${n}x${n}/apps/org.parlomat.Parlomat.png"
done
mkdir -p "$OUT/scalable/apps"
cp "$HERE/org.parlomat.Parlomat.svg" "$OUT/scalable/apps/org.parlomat.Parlomat.svg"
