#!/bin/sh
# The README's pictures of the application's screens, made by the application itself: the real
# program runs headless through a script (a recording of the test sentence, every effect on the
# play screen, the options list, two takes saved, My recordings, the Live screen and its Takes)
# and writes screenshots, which preview lays out enlarged:
#   tools/preview/make-previews.sh OUTDIR [BUILDDIR]
# OUTDIR gets effects.png (the eight effects), menu.png (the options list), recordings.png (My
# recordings with the two takes) and live.png (the Live screen with Low pitch on the test sentence,
# its amount stepped and its Natural voice on, Hear myself at 80 %, beside its Takes list); docs/previews is where the README finds them. BUILDDIR defaults to
# build/preview; parlomat and preview are built there first. The Live screen runs in a private
# PipeWire session started here (a session bus, pipewire and wireplumber as child processes
# with XDG_RUNTIME_DIR in the temporary folder, a fake microphone playing the sentence), stopped
# by their ids at the end; without PipeWire installed, live.png is left out. The picture of the
# window under X11 (desktop-window.png) is not made here: it needs a desktop.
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
pids=""
stop_session() {
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    for pid in $pids; do wait "$pid" 2>/dev/null || true; done
    pids=""
}
trap 'stop_session; rm -rf "$work"' EXIT
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DPARLOMAT_TESTS=OFF &&
       cmake --build "$build" -j4 --target parlomat preview; } >"$work/log" 2>&1; then
    cat "$work/log" >&2
    exit 1
fi

# The private PipeWire session for the Live screen, where PipeWire is installed.
live=""
if command -v pipewire >/dev/null && command -v wireplumber >/dev/null && command -v dbus-daemon >/dev/null &&
    command -v pw-play >/dev/null; then
    live=yes
fi
wait_for() { # PATH: at most 5 s
    n=0
    while [ ! -e "$1" ] && [ $n -lt 100 ]; do sleep 0.05; n=$((n + 1)); done
    [ -e "$1" ]
}
le16() { printf "\\$(printf %o $(($1 & 255)))\\$(printf %o $(($1 >> 8 & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16 & 65535)); }
start_session() {
    mkdir -m 700 "$work/run"
    export XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/run/bus"
    unset PIPEWIRE_REMOTE PIPEWIRE_RUNTIME_DIR PULSE_SERVER PULSE_RUNTIME_PATH
    dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" >"$work/dbus.log" 2>&1 &
    pids="$! $pids"
    wait_for "$work/run/bus"
    pipewire >"$work/pipewire.log" 2>&1 &
    pids="$! $pids"
    wait_for "$work/run/pipewire-0"
    wireplumber >"$work/wireplumber.log" 2>&1 &
    pids="$! $pids"
    pw-cli create-node adapter '{ factory.name=support.null-audio-sink node.name=fake_mic
        node.description="Fake microphone" media.class=Audio/Source/Virtual audio.position=[MONO]
        object.linger=true }' >/dev/null
    # The test sentence 20 times over, as a 16 kHz mono 16-bit WAV file.
    raw="$root/tests/data/speech-16k-mono.raw"
    for i in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do cat "$raw"; done >"$work/speech.raw"
    bytes=$(wc -c <"$work/speech.raw")
    { printf 'RIFF'; le32 $((bytes + 36)); printf 'WAVEfmt '; le32 16; le16 1; le16 1; le32 16000; le32 32000
      le16 2; le16 16; printf 'data'; le32 "$bytes"; cat "$work/speech.raw"; } >"$work/speech.wav"
    pw-play --target 0 -P '{ node.name=sentence }' "$work/speech.wav" >/dev/null 2>&1 &
    pids="$! $pids"
    n=0
    until pw-link sentence:output_MONO fake_mic:input_MONO 2>/dev/null || [ $n -ge 100 ]; do
        sleep 0.05
        n=$((n + 1))
    done
}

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
    # Two takes saved: Intonation flip, then Low pitch. The options list's rows: Quality, Record,
    # Save, Help, Language, My recordings, Live; Save keeps the focus.
    echo "key down          # Save"
    echo "key select"
    echo "wait 800"
    echo "key select        # OK"
    echo "wait 300"
    echo "key rsk           # Back to the play screen"
    echo "wait 300"
    for i in 1 2 3 4 5; do echo "tap 220 12"; echo "wait 800"; done
    echo "tap 40 304        # Options"
    echo "wait 500"
    echo "key select        # Save"
    echo "wait 800"
    echo "key select        # OK"
    echo "wait 300"
    echo "key down"
    echo "key down"
    echo "key down          # My recordings"
    echo "key select"
    echo "wait 800"
    echo "screenshot $work/recordings.png"
    echo "key rsk           # Back"
    echo "wait 300"
    if [ -n "$live" ]; then
        echo "key down          # Live"
        echo "key select"
        echo "wait 1500"
        echo "wait 1000         # Low pitch, as on the play screen"
        echo "press PageDown"
        echo "wait 300"
        echo "press PageDown    # two steps from the designed factor"
        echo "wait 300"
        echo "press N           # Natural voice"
        echo "wait 1000"
        echo "key select        # Hear: on"
        echo "wait 300"
        echo "key down"
        echo "wait 300"
        echo "key down          # at 80 %"
        echo "wait 1500"
        echo "screenshot $work/live.png"
        echo "key lsk           # Takes"
        echo "wait 800"
        echo "screenshot $work/live-takes.png"
        echo "key rsk"
        echo "wait 300"
        echo "key rsk           # Back"
        echo "wait 300"
    fi
    echo "quit"
} >"$work/script.txt"

exe=$build/parlomat
if [ -n "$live" ]; then
    start_session
fi
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILEIN="$root/tests/data/speech-16k-mono.raw" \
    SDL_DISKAUDIOFILE=/dev/null "$exe" --home "$work/home" --script "$work/script.txt" >"$work/run.log" 2>&1 || {
    cat "$work/run.log" >&2
    exit 1
}
pre=$build/tools/preview/preview
"$pre" "$out/effects.png" 4 2 "$work"/effect0.png "$work"/effect1.png "$work"/effect2.png "$work"/effect3.png \
    "$work"/effect4.png "$work"/effect5.png "$work"/effect6.png "$work"/effect7.png
"$pre" "$out/menu.png" 1 2 "$work/options.png"
"$pre" "$out/recordings.png" 1 2 "$work/recordings.png"
if [ -n "$live" ]; then
    stop_session
    "$pre" "$out/live.png" 2 2 "$work/live.png" "$work/live-takes.png"
fi
