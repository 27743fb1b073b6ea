#!/usr/bin/env bash
# What each voice job costs for its length: instructions (cachegrind) of parlomat-fx and of
# the comparable SoX command on 20 s of 8 kHz speech, each minus the same job on the first
# 0.1 s of it, so that start-up, file handling and every other fixed cost drop out.
#
#   bench/voice-cost.sh [BUILD_DIR]      (default build/bench, as made by `make bench`)
#
# Prints per job the net instructions of both tools and their ratio (parlomat-fx / SoX).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
fx=$build/tools/parlomat-fx/parlomat-fx
[ -x "$fx" ] || { echo "voice-cost.sh: $fx not found; run make bench first" >&2; exit 1; }
for tool in sox valgrind; do
  command -v "$tool" >/dev/null || { echo "voice-cost.sh: $tool is missing (tools/setup.sh bench)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
long=$work/speech20.wav
short=$work/speech01.wav
if [ -f "$build/bench/voice/speech20.wav" ]; then cp "$build/bench/voice/speech20.wav" "$long"
else "$root/bench/voice/make-speech.sh" "$long"; fi
sox "$long" "$short" trim 0 0.1

# Net instructions of a job: on the 20 s recording minus on its first 0.1 s.
. "$root/bench/cachegrind.sh"
net() { echo $(($(count_instr "$1" "$long" "$work") - $(count_instr "$1" "$short" "$work"))); }

FX="\$VG $fx --quiet --no-post"
SOX="\$VG sox"
# Effect | parlomat-fx job | SoX job | SoX label
rows=(
  "No effect|$FX no-effect \$IN \$OUT|$SOX \$IN \$OUT|sox copy"
  "Backwards|$FX backwards \$IN \$OUT|$SOX \$IN \$OUT reverse|sox reverse"
  "High pitch|$FX high-pitch \$IN \$OUT|$SOX \$IN \$OUT pitch 1000|sox pitch 1000"
  "Low pitch|$FX low-pitch \$IN \$OUT|$SOX \$IN \$OUT pitch -500|sox pitch -500"
  "Fast talker|$FX fast-talker \$IN \$OUT|$SOX \$IN \$OUT tempo 2|sox tempo 2"
  "Drunk|$FX drunk \$IN \$OUT|$SOX \$IN \$OUT tempo 0.5|sox tempo 0.5"
  "Robot|$FX --seed 1 robot \$IN \$OUT|$SOX \$IN \$W/o.lpc10 && $SOX \$W/o.lpc10 -r 8000 \$OUT|sox LPC-10 round trip"
)

echo "Net instructions: 20 s of 8 kHz speech minus its first 0.1 s (cachegrind)."
printf '%-12s %-22s %14s %14s %7s\n' effect peer "parlomat-fx" "peer" ratio
for row in "${rows[@]}"; do
  IFS='|' read -r effect fjob pjob label <<<"$row"
  f=$(net "$fjob")
  p=$(net "$pjob")
  printf '%-12s %-22s %14d %14d %7s\n' "$effect" "$label" "$f" "$p" \
    "$(awk -v a="$f" -v b="$p" 'BEGIN { if (b <= 0) print "n/a"; else printf "%.3f", a / b }')"
done
