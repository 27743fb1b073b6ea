#!/usr/bin/env bash
# How a parlomat-fx job grows with its input: instructions (cachegrind) of the whole run, start
# and files included, for copy (no-effect) and reverse (backwards) on 20 s and on 120 s of 8 kHz
# speech (the 20 s recording six times over), beside SoX's copy and reverse of the same files.
#
#   bench/length-cost.sh [BUILD_DIR]     (default build/bench, as made by `make bench`)
#
# Prints per job the instructions at both lengths and their ratio (120 s / 20 s), and
# parlomat-fx over SoX at each length.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
fx=$build/tools/parlomat-fx/parlomat-fx
[ -x "$fx" ] || { echo "length-cost.sh: $fx not found; run make bench first" >&2; exit 1; }
for tool in sox valgrind; do
  command -v "$tool" >/dev/null || { echo "length-cost.sh: $tool is missing (tools/setup.sh bench)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
s20=$work/speech20.wav
s120=$work/speech120.wav
if [ -f "$build/bench/voice/speech20.wav" ]; then cp "$build/bench/voice/speech20.wav" "$s20"
else "$root/bench/voice/make-speech.sh" "$s20"; fi
sox "$s20" "$s20" "$s20" "$s20" "$s20" "$s20" "$s120"

. "$root/bench/cachegrind.sh"

FX="\$VG $fx --quiet --no-post"
SOX="\$VG sox"
rows=(
  "copy|$FX no-effect \$IN \$OUT|$SOX \$IN \$OUT"
  "reverse|$FX backwards \$IN \$OUT|$SOX \$IN \$OUT reverse"
)
echo "Instructions of the whole run (cachegrind), 8 kHz mono 16-bit WAV in and out."
printf '%-8s %-12s %14s %14s %8s\n' job tool "20 s" "120 s" "120/20"
for row in "${rows[@]}"; do
  IFS='|' read -r job fjob pjob <<<"$row"
  f20=$(count_instr "$fjob" "$s20" "$work"); f120=$(count_instr "$fjob" "$s120" "$work")
  p20=$(count_instr "$pjob" "$s20" "$work"); p120=$(count_instr "$pjob" "$s120" "$work")
  ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
  printf '%-8s %-12s %14d %14d %8s\n' "$job" parlomat-fx "$f20" "$f120" "$(ratio "$f120" "$f20")"
  printf '%-8s %-12s %14d %14d %8s\n' "$job" sox "$p20" "$p120" "$(ratio "$p120" "$p20")"
  printf '%-8s %-12s %14s %14s\n' "$job" "fx / sox" "$(ratio "$f20" "$p20")" "$(ratio "$f120" "$p120")"
done
