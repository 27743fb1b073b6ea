#!/usr/bin/env bash
# Compares parlomat-fx with the peer command for the same job on the same 20 s 8 kHz speech
# recording: instructions counted by cachegrind (net of each tool's own no-op run) and wall
# time from interleaved runs, both as parlomat-fx / peer ratios.
#
#   bench/peers.sh [BUILD_DIR] [ROUNDS]      (default build/bench, as made by `make bench`; 7 rounds)
#
# No-op runs: `parlomat-fx --no-post no-effect IN OUT` (load, the trivial effect, save),
# `sox IN OUT` (a plain copy) and, since Rubber Band has no copy mode, `rubberband -p 0` (an
# identity transform that still runs its engine, so its net is its pitch cost beyond that).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
rounds=${2:-7}
fx=$build/tools/parlomat-fx/parlomat-fx
[ -x "$fx" ] || { echo "peers.sh: $fx not found; run make bench first" >&2; exit 1; }
for tool in sox valgrind rubberband; do
  command -v "$tool" >/dev/null || { echo "peers.sh: $tool is missing (tools/setup.sh bench)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
in=$work/speech20.wav
if [ -f "$build/bench/voice/speech20.wav" ]; then cp "$build/bench/voice/speech20.wav" "$in"
else "$root/bench/voice/make-speech.sh" "$in"; fi

# A job is a shell snippet using $IN and $OUT (and $W, a scratch folder).
run_job() { IN=$in OUT=$work/out.wav W=$work bash -c "$1" >/dev/null 2>&1; }

# Instructions executed by a job (all its commands), under cachegrind.
. "$root/bench/cachegrind.sh"
instr() { count_instr "$1" "$in" "$work"; }

# Median wall time in microseconds of each of the given jobs, run interleaved.
declare -A wall
median_walls() {
  local -a names=("$@")
  local -A times=()
  local r name t0 t1
  for ((r = 0; r < rounds; r++)); do
    for name in "${names[@]}"; do
      t0=${EPOCHREALTIME/./}
      run_job "${job[$name]}"
      t1=${EPOCHREALTIME/./}
      times[$name]+="$((t1 - t0)) "
    done
  done
  for name in "${names[@]}"; do
    wall[$name]=$(tr ' ' '\n' <<<"${times[$name]}" | grep . | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  done
}

FX="\$VG $fx --quiet --no-post"
SOX="\$VG sox"
RB="\$VG rubberband --quiet"
declare -A job=(
  [fx-noop]="$FX no-effect \$IN \$OUT"
  [sox-noop]="$SOX \$IN \$OUT"
  [rb-noop]="$RB -p 0 \$IN \$OUT"
  [fx-high]="$FX high-pitch \$IN \$OUT"
  [fx-low]="$FX low-pitch \$IN \$OUT"
  [fx-fast]="$FX fast-talker \$IN \$OUT"
  [fx-drunk]="$FX drunk \$IN \$OUT"
  [fx-back]="$FX backwards \$IN \$OUT"
  [fx-robot]="$FX --seed 1 robot \$IN \$OUT"
  [sox-high]="$SOX \$IN \$OUT pitch 1000"
  [sox-low]="$SOX \$IN \$OUT pitch -500"
  [sox-fast]="$SOX \$IN \$OUT tempo 2"
  [sox-drunk]="$SOX \$IN \$OUT tempo 0.5"
  [sox-back]="$SOX \$IN \$OUT reverse"
  [sox-robot]="$SOX \$IN \$W/o.lpc10 && $SOX \$W/o.lpc10 -r 8000 \$OUT"
  [rb-high]="$RB -p 10 \$IN \$OUT"
  [rb-low]="$RB -p -5 \$IN \$OUT"
)
# Effect, parlomat-fx job, peer job, peer no-op, peer label.
rows=(
  "High pitch|fx-high|sox-high|sox-noop|sox pitch 1000"
  "Low pitch|fx-low|sox-low|sox-noop|sox pitch -500"
  "Fast talker|fx-fast|sox-fast|sox-noop|sox tempo 2"
  "Drunk|fx-drunk|sox-drunk|sox-noop|sox tempo 0.5"
  "Backwards|fx-back|sox-back|sox-noop|sox reverse"
  "Robot|fx-robot|sox-robot|sox-noop|sox LPC-10 round trip"
  "High pitch|fx-high|rb-high|rb-noop|rubberband -p 10"
  "Low pitch|fx-low|rb-low|rb-noop|rubberband -p -5"
)

declare -A ir
for name in "${!job[@]}"; do ir[$name]=$(instr "${job[$name]}"); done
VG= median_walls "${!job[@]}"

echo "Input: 20 s of 8 kHz speech; instructions by cachegrind, wall time median of $rounds interleaved rounds."
echo "No-op runs: parlomat-fx ${ir[fx-noop]} instructions, sox ${ir[sox-noop]}, rubberband -p 0 ${ir[rb-noop]}."
echo
printf '%-12s %-22s %12s %12s %8s %8s %8s %8s %7s\n' effect peer "fx net Ir" "peer net Ir" "net x" "gross x" "fx ms" "peer ms" "wall x"
for row in "${rows[@]}"; do
  IFS='|' read -r effect f p noop label <<<"$row"
  fnet=$((ir[$f] - ir[fx-noop]))
  pnet=$((ir[$p] - ir[$noop]))
  ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b <= 0) print "n/a"; else printf "%.3f", a / b }'; }
  printf '%-12s %-22s %12d %12d %8s %8s %8.1f %8.1f %7s\n' "$effect" "$label" "$fnet" "$pnet" \
    "$(ratio "$fnet" "$pnet")" "$(ratio "${ir[$f]}" "${ir[$p]}")" \
    "$(awk -v t="${wall[$f]}" 'BEGIN { print t / 1000 }')" "$(awk -v t="${wall[$p]}" 'BEGIN { print t / 1000 }')" \
    "$(ratio "${wall[$f]}" "${wall[$p]}")"
done
echo
echo "net x: instructions beyond the tool's no-op run, parlomat-fx / peer (negative: below the no-op,"
echo "whose copy of the recording cachegrind counts byte by byte); gross x: whole runs;"
echo "wall x: median wall times of whole runs."
