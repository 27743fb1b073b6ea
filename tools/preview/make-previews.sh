#!/bin/sh
# The README's pictures of the application's screens, made by the application itself: the real
# program runs headless through a script (a recording of the test sentence, every effect on the
# play screen, the options list) and writes screenshots, which preview lays out enlarged:
#   tools/preview/make-previews.sh OUTDIR [BUILDDIR]
# OUTDIR gets effects.png (the eight effects) and menu.png (the options list); docs/previews is
# where the README finds them. BUILDDIR defaults to build/preview; parlomat and preview are
# built there first. The picture of the window under X11 (desktop-window.png) is not made here:
# it needs a desktop.
set -eu
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 OUTDIR [BUILDDIR]" >&2
    exit 1
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)
build=${2:-$root/build/preview}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPARLOMAT_TESTS=OFF &&
       cmake --build "$build" -j4 --target parlomat preview; } >"$work/log" 2>&1; then
    cat "$work/log" >&2
    exit 1
fi

# Logical coordinates of the 240 x 320 screen: soft keys at y 304 (left x 40, middle 120,
# right 200), the header's right arrow at (220, 12), menu rows 27 px apart.
{
    echo "wait 200"
    echo "tap 120 153"
    echo "tap 120 153       # English"
    echo "wait 4000         # the splash"
    echo "tap 120 153"
    echo "tap 120 153       # Record"
    echo "wait 300"
    echo "tap 120 304       # the Record soft key"
    echo "wait 3000"
    echo "tap 120 304       # Stop"
    echo "wait 2500         # post-processing, then the play screen"
    for i in 0 1 2 3 4 5 6 7; do
        [ "$i" -eq 0 ] || { echo "tap 220 12"; echo "wait 800"; }
        echo "screenshot $work/effect$i.png"
    done
    echo "tap 40 304        # Options"
    echo "wait 500"
    echo "screenshot $work/options.png"
    echo "quit              # the take was never saved: the question"
    echo "wait 300"
    echo "key lsk           # Yes"
} >"$work/script.txt"

exe=$build/parlomat
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILEIN="$root/tests/data/speech-16k-mono.raw" \
    SDL_DISKAUDIOFILE=/dev/null "$exe" --home "$work/home" --script "$work/script.txt" >"$work/run.log" 2>&1 || {
    cat "$work/run.log" >&2
    exit 1
}
pre=$build/tools/preview/preview
"$pre" "$out/effects.png" 4 2 "$work"/effect0.png "$work"/effect1.png "$work"/effect2.png "$work"/effect3.png \
    "$work"/effect4.png "$work"/effect5.png "$work"/effect6.png "$work"/effect7.png
"$pre" "$out/menu.png" 1 2 "$work/options.png"
