#!/bin/bash
# Pictures of the window under X11 while the effect picture is dragged with the mouse, the way a
# user does it: a private Xvfb with openbox, the real program with the x11 video driver, and
# xdotool pressing, moving and releasing the real pointer (no --script steps).
#   tools/preview/film-drag.sh OUTDIR [PARLOMAT]
# PARLOMAT defaults to build/release/parlomat (make all). OUTDIR gets, cropped to the window
# with its frame:
#   desktop-drag-before.png       the play screen on "No effect"
#   desktop-drag-held.png         dragged 90 px (a third of the width is 80) to the left, held:
#                                 the next effect's picture has come in from the right
#   desktop-drag-released.png     at once after the release: the slide on, or its end
#   desktop-drag-settled.png      a second later: the next effect
#   desktop-drag-back-held.png    from there dragged 40 px to the left, held
#   desktop-drag-back-settled.png a second after the release: slid back to the same effect
# (logical pixels of the 240 x 320 picture; the window shows it at twice the size). Xvfb does
# not draw the pointer into screenshots, so an arrow is drawn where xdotool says it is.
# Needs Xvfb, openbox, xdotool, xprop, xwininfo and ImageMagick (import, convert), python3
# (tools/setup.sh film installs them).
set -eu
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 OUTDIR [PARLOMAT]" >&2
    exit 1
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
mkdir -p "$1"
out=$(cd "$1" && pwd)
exe=${2:-$root/build/release/parlomat}
[ -x "$exe" ] || { echo "$0: no program $exe (make all)" >&2; exit 1; }
exe=$(realpath "$exe")
"$root/tools/setup.sh" film
for tool in Xvfb openbox xdotool xprop xwininfo import convert python3; do
    command -v "$tool" >/dev/null || { echo "$0: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid='' wm_pid='' app_pid=''
stop() {
    for pid in $app_pid $wm_pid $xvfb_pid; do
        if kill "$pid" 2>/dev/null; then wait "$pid" 2>/dev/null || true; fi
    done
    rm -rf "$work"
}
trap stop EXIT

# A private X server on the first free display from :90.
n=90
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do
    n=$((n + 1))
    [ "$n" -lt 120 ] || { echo "$0: no free X display from :90 to :119" >&2; exit 1; }
done
Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.05; done
[ -e "/tmp/.X11-unix/X$n" ] || { cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=:$n
openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
sleep 1

# Three seconds of the test sentence as a WAV file: the recording to import.
python3 - "$root/tests/data/speech-16k-mono.raw" "$work/speech.wav" <<'EOF'
import struct, sys
speech = open(sys.argv[1], "rb").read()
n = 3 * 32000
pcm = (speech * (n // len(speech) + 1))[:n]
with open(sys.argv[2], "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", 36 + len(pcm)) + b"WAVEfmt " +
            struct.pack("<IHHIIHH", 16, 1, 1, 16000, 32000, 2, 16) + b"data" + struct.pack("<I", len(pcm)) + pcm)
EOF

SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILEIN="$root/tests/data/speech-16k-mono.raw" \
    SDL_DISKAUDIOFILE="$work/out.raw" "$exe" --home "$work/home" --import "$work/speech.wav" \
    >"$work/run.log" 2>&1 &
app_pid=$!
win=
for _ in $(seq 100); do
    win=$(xdotool search --pid "$app_pid" --name Parlomat 2>/dev/null | head -1) && [ -n "$win" ] && break
    kill -0 "$app_pid" 2>/dev/null || { cat "$work/run.log" >&2; exit 1; }
    sleep 0.1
done
[ -n "$win" ] || { echo "$0: no window" >&2; exit 1; }
sleep 1.5

# The window's picture on the screen (x, y) and its frame (left, right, top, bottom).
read -r wx wy <<<"$(xwininfo -id "$win" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
    END {print x, y}')"
IFS=', ' read -r fl fr ft fb <<<"$(xprop -id "$win" _NET_FRAME_EXTENTS | sed 's/.*= //')"
crop="$((480 + fl + fr))x$((640 + ft + fb))+$((wx - fl))+$((wy - ft))"

# Pointer and button at window pixel (x, y) of the 480 x 640 picture.
to() { xdotool mousemove "$((wx + $1))" "$((wy + $2))"; }
shot() {
    import -window root "$work/full.png"
    eval "$(xdotool getmouselocation --shell)"
    local px=$((X - wx + fl)) py=$((Y - wy + ft))
    convert "$work/full.png" -crop "$crop" +repage -fill white -stroke black -strokewidth 1 \
        -draw "polygon $px,$py $px,$((py + 17)) $((px + 4)),$((py + 13)) $((px + 7)),$((py + 20)) \
$((px + 10)),$((py + 19)) $((px + 7)),$((py + 12)) $((px + 12)),$((py + 12))" \
        -strip -define png:compression-level=9 "$out/desktop-drag-$1.png"
}
# Press at (x, 300), move left by dx window pixels in steps of 6 every 15 ms, then hold still.
drag_left() {
    to "$1" 300
    sleep 0.2
    xdotool mousedown 1
    local i
    for ((i = 6; i <= $2; i += 6)); do
        to "$(($1 - i))" 300
        sleep 0.015
    done
    sleep 0.5
}

# The first-language list: English, then the splash, then the play screen.
to 240 306
xdotool click 1
sleep 6

shot before
drag_left 320 180
shot held
xdotool mouseup 1
shot released
sleep 1
shot settled

drag_left 320 80
shot back-held
xdotool mouseup 1
sleep 1
shot back-settled
echo "pictures in $out"
