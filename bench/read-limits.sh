#!/usr/bin/env bash
# Peak memory of reading files whose headers promise much: the largest resident size
# (/usr/bin/time's %M) and the time of parlomat-fx and of `parlomat --import` (headless, ended by
# a script) on 2 GB sparse WAV files whose headers announce a rate of 2,147,483,647 Hz, the
# highest rate read (768 kHz) in mono and in 8 channels, and 120 s of 48 kHz stereo.
#
#   bench/read-limits.sh [BIN_DIR]     (default build/release; BIN_DIR holds parlomat and
#                                       tools/parlomat-fx/parlomat-fx, or both side by side)
#
# The files are sparse: they take no disk space, only their headers are written.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
bin=${1:-$root/build/release}
fx=$bin/tools/parlomat-fx/parlomat-fx
[ -x "$fx" ] || fx=$bin/parlomat-fx
app=$bin/parlomat
[ -x "$fx" ] || { echo "read-limits.sh: no parlomat-fx in $bin" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A canonical-layout WAV header (PCM 16-bit) for RATE and CHANNELS announcing DATA bytes, then
# the file made SIZE bytes long without writing them.
make_wav() { # NAME RATE CHANNELS SIZE
  python3 - "$work/$1" "$2" "$3" "$4" <<'EOF'
import struct, sys
path, rate, ch, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
data = size - 44
with open(path, "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", min(36 + data, 0xFFFFFFFF)) + b"WAVEfmt " +
            struct.pack("<IHHIIHH", 16, 1, ch, rate, (rate * ch * 2) & 0xFFFFFFFF, ch * 2, 16) +
            b"data" + struct.pack("<I", min(data, 0xFFFFFFFF)))
    f.truncate(size)
EOF
}
make_wav rate-2g.wav 2147483647 1 2147483648
make_wav rate-768k.wav 768000 1 2147483648
make_wav rate-768k-8ch.wav 768000 8 2147483648
make_wav stereo-48k.wav 48000 2 $((44 + 120 * 48000 * 4))

measure() { # LABEL COMMAND...
  local label=$1 kb secs
  shift
  /usr/bin/time -o "$work/time" -f '%M %e' "$@" >/dev/null 2>"$work/said" || true
  read -r kb secs < <(tail -1 "$work/time")
  printf '%-34s %10.1f MB %8.2f s   %s\n' "$label" "$(echo "$kb / 1024" | bc -l)" "$secs" "$(grep -v '^Command exited' "$work/said" | head -c 150 | tr '\n' ' ')"
}

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null PARLOMAT_RES=${PARLOMAT_RES:-$root/Res}
printf 'quit\n' >"$work/quit.txt"
echo "Peak resident memory and time ($(basename "$bin")):"
for f in rate-2g.wav rate-768k.wav rate-768k-8ch.wav stereo-48k.wav; do
  measure "parlomat-fx robot $f" "$fx" -q robot "$work/$f" "$work/out.wav"
  rm -f "$work/out.wav"
  if [ -x "$app" ]; then
    rm -rf "$work/home"
    measure "parlomat --import $f" "$app" --home "$work/home" --import "$work/$f" --script "$work/quit.txt"
  fi
done
