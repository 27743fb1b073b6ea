#!/usr/bin/env bash
# parlomat-fx over many inputs: wall time per input file and peak resident memory of
# `parlomat-fx --all -o OUT IN...` (every effect of every input) for 1, 100 and 2,000 inputs of
# 2 s of 8 kHz speech-like sound (INPUT_SECONDS=20 for longer ones), with one job (-j 1) and with
# one job per core (the default), and the name lookups (stat calls, counted by strace) of 1,000
# inputs.
#
#   bench/fx-scale.sh [PARLOMAT_FX] [COUNTS]   (default build/release/tools/parlomat-fx/parlomat-fx,
#                                             "1 100 2000")
#
# A parlomat-fx without -j (before it existed) is run with its own default only.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
fx=${1:-$root/build/release/tools/parlomat-fx/parlomat-fx}
counts=${2:-1 100 2000}
[ -x "$fx" ] || { echo "fx-scale.sh: $fx not found" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/in"
python3 - "$work/in/speech0000.wav" "${INPUT_SECONDS:-2}" <<'EOF'
import math, struct, sys
rate = 8000
n = int(sys.argv[2]) * rate
s = []
phase = 0.0
for i in range(n):
    t = i / rate
    phase += 2 * math.pi * (120 + 40 * math.sin(2 * math.pi * 0.7 * t)) / rate
    env = 0.5 + 0.5 * math.sin(2 * math.pi * 3 * t)
    s.append(int(9000 * env * sum(math.sin(h * phase) / h for h in range(1, 9)) / 2))
with open(sys.argv[1], "wb") as f:
    f.write(b"RIFF" + struct.pack("<I", 36 + 2 * n) + b"WAVEfmt " +
            struct.pack("<IHHIIHH", 16, 1, 1, rate, 2 * rate, 2, 16) + b"data" + struct.pack("<I", 2 * n))
    f.write(struct.pack("<%dh" % n, *s))
EOF
max=0
for n in $counts; do [ "$n" -gt "$max" ] && max=$n; done
for i in $(seq 1 $((max > 1000 ? max - 1 : 999))); do cp "$work/in/speech0000.wav" "$(printf "$work/in/speech%04d.wav" "$i")"; done

has_jobs=0
"$fx" --help | grep -q -- '--jobs' && has_jobs=1

run() { # COUNT JOBS(empty: the default)
  local n=$1 jobs=$2 kb wall start
  rm -rf "$work/out"
  start=$(date +%s.%N)
  # shellcheck disable=SC2046
  /usr/bin/time -o "$work/time" -f '%M %e' "$fx" -q ${jobs:+-j "$jobs"} --seed 1 --all -o "$work/out" \
    $(ls "$work/in"/*.wav | head -n "$n") >/dev/null
  secs=$(echo "$(date +%s.%N) - $start" | bc -l)
  read -r kb wall < <(tail -1 "$work/time")
  printf '%6d %8s %10.2f s %10.2f ms %10.1f MB\n' "$n" "${jobs:-default}" "$secs" \
    "$(echo "$secs * 1000 / $n" | bc -l)" "$(echo "$kb / 1024" | bc -l)"
}

echo "parlomat-fx --all -o OUT IN... ($(nproc) cores), ${INPUT_SECONDS:-2} s inputs, 8 effects each:"
printf '%6s %8s %12s %13s %13s\n' inputs jobs wall "per input" "peak memory"
for n in $counts; do
  [ "$has_jobs" = 1 ] && run "$n" 1
  run "$n" ""
done

if command -v strace >/dev/null; then
  rm -rf "$work/out"
  # shellcheck disable=SC2046
  strace -f -c -o "$work/strace" -e trace=stat,lstat,newfstatat,statx "$fx" -q --seed 1 --effects robot \
    -o "$work/out" $(ls "$work/in"/*.wav | head -n 1000) >/dev/null
  echo "stat calls for 1,000 inputs (one effect):"
  awk '$NF ~ /stat/ {print "  " $NF ": " $4}' "$work/strace"
fi
