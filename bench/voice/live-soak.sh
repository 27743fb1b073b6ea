#!/bin/bash
# Every live effect for a while in a private headless PipeWire session (its own XDG_RUNTIME_DIR
# in a temporary folder, as tests/live does): parlomat-live --stats on the looped test sentence
# played into a fake microphone, a recorder on the virtual microphone, the graph's quantum and
# rate forced. Prints one line per effect: the glitch counters, the longest callback, the CPU of
# the whole process (PipeWire's client threads included) and the latency it reports.
#   bench/voice/live-soak.sh [SECONDS] [QUANTUM] [RATE] [BUILD]
#   (defaults: 60 s per effect, quantum 128, 48000 Hz, build/release)
set -u
SECONDS_EACH=${1:-60}
QUANTUM=${2:-128}
RATE=${3:-48000}
BUILD=${4:-build/release}
TOOL=$(realpath "$BUILD/tools/parlomat-live/parlomat-live")
SPEECH16K=$(realpath "$(dirname "$0")/../../tests/data/speech-16k-mono.raw")
D=$(mktemp -d /tmp/parlomat-soak-XXXXXX)
export XDG_RUNTIME_DIR=$D/run XDG_CONFIG_HOME=$D/config XDG_STATE_HOME=$D/state
export DBUS_SESSION_BUS_ADDRESS=unix:path=$D/bus
unset PIPEWIRE_REMOTE PULSE_SERVER
mkdir -m 700 "$XDG_RUNTIME_DIR"
PIDS=()
cleanup() { for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$D"; }
trap cleanup EXIT
# until CONDITION, for at most 10 s: a session that does not come up ends the run with its logs.
await() {
  for _ in $(seq 1000); do eval "$1" > /dev/null 2>&1 && return 0; sleep 0.01; done
  echo "live-soak: timed out waiting for: $1" >&2
  tail -n 5 "$D"/*.log >&2
  exit 1
}
dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" > "$D/dbus.log" 2>&1 &
PIDS+=("$!")
await '[ -S "$D/bus" ]'
pipewire > "$D/pipewire.log" 2>&1 &
PIDS+=("$!")
await '[ -S "$XDG_RUNTIME_DIR/pipewire-0" ]'
wireplumber > "$D/wireplumber.log" 2>&1 &
PIDS+=("$!")
pipewire-pulse > "$D/pulse.log" 2>&1 &
PIDS+=("$!")
await 'pactl info'
pw-cli create-node adapter '{ factory.name=support.null-audio-sink node.name=fake_mic
  node.description="Fake microphone" media.class=Audio/Source/Virtual audio.position=[MONO]
  object.linger=true }' > /dev/null
await 'pactl list short sources | grep -q fake_mic'
pw-metadata -n settings 0 clock.force-rate "$RATE" > /dev/null
pw-metadata -n settings 0 clock.force-quantum "$QUANTUM" > /dev/null
# The sentence at the graph's rate, long enough for every run.
SENTENCE_S=$(sox -t raw -r 16000 -e signed -b 16 -c 1 "$SPEECH16K" -n stat 2>&1 | awk '/Length/ {print $3}')
REPEATS=$(awk -v s="$SECONDS_EACH" -v l="$SENTENCE_S" 'BEGIN { print int((s + 5) / l) + 1 }')
sox -t raw -r 16000 -e signed -b 16 -c 1 "$SPEECH16K" -r "$RATE" "$D/speech.wav" repeat "$REPEATS"
echo "$SECONDS_EACH s per effect, quantum $QUANTUM, $RATE Hz ($(basename "$(realpath "$BUILD")"))"
for fx in no-effect robot high-pitch low-pitch drunk intonation-flip; do
  "$TOOL" --effect "$fx" --input fake_mic --quantum "$QUANTUM" --seconds "$SECONDS_EACH" --stats \
    > "$D/stats.json" 2> "$D/tool.log" &
  LIVE=$!
  await "pw-cli ls Node | grep -q '\"parlomat_mic\"'"
  pw-play --target 0 -P '{ node.name=speech }' "$D/speech.wav" &
  PLAY=$!
  await "pw-link -o | grep -q '^speech:output_MONO'"
  pw-link speech:output_MONO fake_mic:input_MONO 2> /dev/null
  pw-record --target parlomat_mic /dev/null &
  REC=$!
  wait "$LIVE"
  kill -INT "$REC" 2>/dev/null; wait "$REC" 2>/dev/null
  kill "$PLAY" 2>/dev/null; wait "$PLAY" 2>/dev/null
  echo "$fx: $(cat "$D/stats.json")"
  [ -s "$D/tool.log" ] && sed 's/^/  /' "$D/tool.log"
done
