#!/usr/bin/env bash
# Parlomat's full quality side by side with Rubber Band and SoX on the same speech: every tool
# shifts the same recordings by the same factors (High pitch x 1843/1024, Low pitch x 0.75), and
# bench/quality/QualityMeasure.cpp compares each output with its input: the median pitch error in
# cents and its spread (interquartile range), the cepstral envelope distance over 100..5000 Hz,
# the envelope's warp (1: the formants stayed, the factor: they moved with the pitch; an F2 ratio),
# the share of energy above 4 and 8 kHz against the input's, and the CPU time per second of audio.
# The effects without a pitch change are measured for their high band only.
#
#   bench/quality.sh [BUILD_DIR]      (default build/bench, as made by `make bench`)
#   ONLY='Natural' bench/quality.sh   (only the rows whose tool matches the extended regex)
#
# Speech: espeak-ng's male and female English voices (22050 Hz, taken to 48000 Hz) and the
# tests' 16 kHz recording taken to 48000 Hz (nothing above 8 kHz there: its 8 kHz share is n/a).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
fx=$build/tools/parlomat-fx/parlomat-fx
qm=$build/bench/quality/quality_measure
for f in "$fx" "$qm"; do [ -x "$f" ] || { echo "quality.sh: $f not found; run make bench first" >&2; exit 1; }; done
for tool in sox rubberband espeak-ng; do
  command -v "$tool" >/dev/null || { echo "quality.sh: $tool is missing (tools/setup.sh bench)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
text="Hello, and welcome to the voice changer. Would you like to sound like a robot, a chipmunk, or a
giant? The quick brown fox jumps over the lazy dog. Every effect keeps the words but changes the voice."
espeak-ng -v en -s 150 -w "$work/male22.wav" "$text"
espeak-ng -v en+f3 -s 150 -w "$work/female22.wav" "$text"
for v in male female; do sox -V1 "$work/${v}22.wav" -r 48000 -b 16 -c 1 "$work/$v.wav"; done
sox -V1 -t raw -r 16000 -e signed -b 16 -c 1 "$root/tests/data/speech-16k-mono.raw" -r 48000 "$work/recorded.wav"
inputs=(male female recorded)

# CPU seconds (user + system) of a command; its output goes to $work/out.wav.
cpu() {
  local TIMEFORMAT='%3U %3S'
  { time "$@" >/dev/null 2>&1; } 2>"$work/t"
  awk '{print $1 + $2}' "$work/t"
}
seconds() { soxi -D "$1"; }

HIGH=$(awk 'BEGIN { print 1843 / 1024 }')
LOW=0.75
cents() { awk -v f="$1" 'BEGIN { printf "%.1f", 1200 * log(f) / log(2) }'; }

# Tool, effect label, factor, command (with $IN and $OUT).
jobs=(
  "parlomat Full|High pitch|$HIGH|$fx -q --no-post --quality full high-pitch \$IN \$OUT"
  "parlomat Full Natural|High pitch|$HIGH|$fx -q --no-post --quality full --keep-formants high-pitch \$IN \$OUT"
  "rubberband -f|High pitch|$HIGH|rubberband -q -f $HIGH \$IN \$OUT"
  "rubberband -f -F|High pitch|$HIGH|rubberband -q -F -f $HIGH \$IN \$OUT"
  "sox pitch|High pitch|$HIGH|sox \$IN \$OUT pitch $(cents "$HIGH")"
  "parlomat Full|Low pitch|$LOW|$fx -q --no-post --quality full low-pitch \$IN \$OUT"
  "parlomat Full Natural|Low pitch|$LOW|$fx -q --no-post --quality full --keep-formants low-pitch \$IN \$OUT"
  "rubberband -f|Low pitch|$LOW|rubberband -q -f $LOW \$IN \$OUT"
  "rubberband -f -F|Low pitch|$LOW|rubberband -q -F -f $LOW \$IN \$OUT"
  "sox pitch|Low pitch|$LOW|sox \$IN \$OUT pitch $(cents "$LOW")"
  "parlomat Full|No effect|1|$fx -q --no-post --quality full no-effect \$IN \$OUT"
  "parlomat Full|Backwards|1|$fx -q --no-post --quality full backwards \$IN \$OUT"
  "parlomat Full|Fast talker|1|$fx -q --no-post --quality full fast-talker \$IN \$OUT"
  "parlomat Full|Drunk|1|$fx -q --no-post --quality full --seed 1 drunk \$IN \$OUT"
  "parlomat Full|Robot|1|$fx -q --no-post --quality full --seed 1 robot \$IN \$OUT"
  "parlomat Full|Intonation flip|1|$fx -q --no-post --quality full --seed 1 intonation-flip \$IN \$OUT"
  "parlomat Classic|High pitch|$HIGH|$fx -q --no-post high-pitch \$IN \$OUT"
)

printf '%-9s %-16s %-22s %8s %7s %7s %7s %7s %7s %7s %7s\n' input effect tool "cents" "spread" "env dB" "warp" \
  ">4k dB" ">8k dB" "lag ms" "cpu/s"
for input in "${inputs[@]}"; do
  in=$work/$input.wav
  len=$(seconds "$in")
  for j in "${jobs[@]}"; do
    IFS='|' read -r tool effect factor cmd <<<"$j"
    [[ -z ${ONLY:-} || $tool =~ $ONLY ]] || continue
    out=$work/out.wav
    export IN=$in OUT=$out
    t=$(cpu bash -c "$cmd")
    # Every output as 16-bit mono at the input's rate for the measure (the classic one is at 8 kHz).
    sox -V1 "$out" -r 48000 -b 16 -c 1 "$work/m.wav"
    read -r _ pc _ ps _ fr _ ed _ ew _ h4 _ h8 _ lag <<<"$("$qm" "$in" "$work/m.wav" "$factor")"
    case $effect in
      "High pitch" | "Low pitch") ;;
      *) pc=-; ps=-; ed=-; ew=-; lag=- ;;
    esac
    [ "$input" = recorded ] && h8=n/a
    printf '%-9s %-16s %-22s %8s %7s %7s %7s %7s %7s %7s %7s\n' "$input" "$effect" "$tool" "$pc" "$ps" "$ed" "$ew" \
      "$h4" "$h8" "$lag" "$(awk -v t="$t" -v l="$len" 'BEGIN { printf "%.4f", t / l }')"
  done
done
echo
echo "cents: median pitch error against the designed factor; spread: its interquartile range;"
echo "env dB: cepstral envelope distance 100..5000 Hz; warp: the envelope's frequency scaling (F2 ratio);"
echo "lag ms: the output's offset the figures are taken at (the one of -60..60 ms with the least spread);"
echo ">4k, >8k: the output's share of energy above 4 and 8 kHz against the input's; cpu/s: CPU seconds"
echo "(user + system, the whole program) per second of audio."
