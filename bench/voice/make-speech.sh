#!/usr/bin/env bash
# Makes the benchmark recording: 20 s of synthetic English speech, 8000 Hz mono 16-bit,
# with the canonical 44-byte header the application writes.
#   make-speech.sh OUT.wav
set -euo pipefail
out=${1:?usage: make-speech.sh OUT.wav}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
text="Hello, and welcome to the voice changer. Record up to twenty seconds of speech, then pick
an effect and listen to your transformed voice. The quick brown fox jumps over the lazy dog.
Would you like to sound like a robot, a chipmunk, or a giant? Maybe you would rather talk
very fast, or slowly, as if you had a little too much to drink. Every effect keeps the words
but changes the voice. Thank you for listening, and have a wonderful day."
espeak-ng -v en -s 160 -w "$tmp/raw.wav" "$text"
# Exactly 20 s: trimmed, or padded with silence if the voice speaks faster.
sox -V1 "$tmp/raw.wav" -r 8000 -c 1 -b 16 -e signed-integer "$tmp/8k.wav" pad 0 20 trim 0 20
# sox writes a plain 44-byte header for 16-bit mono PCM; keep only that and the data.
cp "$tmp/8k.wav" "$out"
