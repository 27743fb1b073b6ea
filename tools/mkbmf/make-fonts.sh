#!/usr/bin/env bash
# Regenerates the two bitmap fonts of the application from DejaVu Sans:
#   Res/bmf15.bmf  medium, 13 pixels, line height 15
#   Res/bmf13.bmf  small,  11 pixels, line height 13
# and copies the font licence beside them. Builds mkbmf first when needed.
#   tools/mkbmf/make-fonts.sh [--preview DIR]   (also writes DIR/bmf15.png and DIR/bmf13.png)
set -euo pipefail

root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build/mkbmf"
ttf=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
licence=/usr/share/doc/fonts-dejavu-core/copyright

preview=""
if [ "${1:-}" = "--preview" ]; then
  preview="${2:?usage: $0 [--preview DIR]}"
  mkdir -p "$preview"
fi

"$root/tools/setup.sh" fonts
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
if ! { [ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPARLOMAT_TESTS=OFF; } >"$log" 2>&1 ||
   ! cmake --build "$build" -j"$(nproc)" --target mkbmf >>"$log" 2>&1; then
  cat "$log" >&2
  echo "make-fonts: building mkbmf failed" >&2
  exit 1
fi

mkdir -p "$root/Res"
make_font() {  # pixel size, line height, output name
  local args=(--font "$ttf" --size "$1" --line-height "$2" --out "$root/Res/$3.bmf")
  [ -n "$preview" ] && args+=(--preview "$preview/$3.png")
  "$build/tools/mkbmf/mkbmf" "${args[@]}"
}
make_font 13 15 bmf15
make_font 11 13 bmf13
cp "$licence" "$root/Res/DejaVu-LICENSE.txt"
