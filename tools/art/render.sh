#!/bin/sh
# Renders every picture of tools/art/ into Res/ at the size its name gives,
# then checks sizes and PNG format. Needs rsvg-convert (Debian librsvg2-bin)
# and the DejaVu fonts (fonts-dejavu-core) for the splash title.
#   tools/art/render.sh            render all, check
#   tools/art/render.sh --check    only check the PNGs in Res/
set -eu
ART=$(cd "$(dirname "$0")" && pwd)
RES=$(cd "$ART/../.." && pwd)/Res
mkdir -p "$RES"
if [ "${1:-}" != "--check" ]; then
    command -v rsvg-convert >/dev/null || { echo "rsvg-convert missing (apt-get install librsvg2-bin)" >&2; exit 1; }
    names=""
    for svg in "$ART"/*.svg; do
        name=$(basename "$svg" .svg)
        case "$name" in palette|scene|splash_scene) continue ;; esac
        # Files are rendered at their own width and height (1 px = 1 px).
        rsvg-convert --format=png "$svg" -o "$RES/$name.png"
        names="$names $name"
    done
    # Dither to the device's 16-bit colours and re-encode compactly.
    python3 "$ART/finish.py" "$RES" $names
fi
python3 "$ART/check.py" "$RES"
