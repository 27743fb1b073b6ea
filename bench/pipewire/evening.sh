#!/bin/bash
# A user's evening with the live voice, by hand in a private headless PipeWire session (its own
# XDG_RUNTIME_DIR in a temporary folder, as tests/live does): parlomat-live runs No effect on the
# default source, a module-pipe-source microphone "fakemic" fed with bursts of a 150 Hz buzz
# (0.2 s on, 0.3 s off). Then, one after the other:
#   - the server killed (SIGKILL) and started again with WirePlumber and pipewire-pulse, 3 times
#     (the pipe microphone, a module of pipewire-pulse, made again with it);
#   - WirePlumber killed (SIGKILL) and started again, 3 times;
#   - the input removed (the module unloaded) and made again;
#   - the quantum forced through 64, 1024, 128, 512, 32, 256, 2048, then let go.
# After each, a two-channel recorder takes the microphone (fakemic, left) and the voice
# (parlomat_mic, right) in the same cycles; the line printed says whether the voice is back, how
# long after the restart (or the change) it first carries the buzz, and its lag behind the
# microphone then (0 for No effect). The recorder is linked with pw-link, not by WirePlumber:
# WirePlumber 0.4 started again after a SIGKILL links nothing while a source the killed one had
# configured remains (here fakemic), so a recorder it should link gets nothing.
#   bench/pipewire/evening.sh [BUILD]        (BUILD: build/release by default; needs sox, python3)
#   KEEP=1 bench/pipewire/evening.sh         (keeps the session's folder with the daemons' logs)
set -u
BUILD=${1:-build/release}
TOOL=$(realpath "$BUILD/tools/parlomat-live/parlomat-live")
D=$(mktemp -d /tmp/parlomat-evening-XXXXXX)
export XDG_RUNTIME_DIR=$D/run XDG_CONFIG_HOME=$D/config XDG_STATE_HOME=$D/state
export DBUS_SESSION_BUS_ADDRESS=unix:path=$D/bus
unset PIPEWIRE_REMOTE PULSE_SERVER
mkdir -m 700 "$XDG_RUNTIME_DIR"
PIDS=()
PW=0 WP=0 PP=0 FEED=0 LIVE=0
cleanup() {
  for p in "$LIVE" "$FEED" "$PP" "$WP" "$PW" "${PIDS[@]}"; do [ "$p" -gt 0 ] && kill "$p" 2> /dev/null; done
  wait 2> /dev/null
  [ -n "${KEEP:-}" ] && echo "logs in $D" || rm -rf "$D"
}
trap cleanup EXIT
now() { date +%s%N; }
sox -n -t raw -r 48000 -c 1 -b 16 -e signed "$D/buzz.raw" synth 0.2 square 150 vol 0.3 pad 0 0.3
feed() { (while :; do cat "$D/buzz.raw" || exit; done > "$D/mic.fifo") 2> /dev/null & FEED=$!; }
mic() {
  until pactl load-module module-pipe-source source_name=fakemic file="$D/mic.fifo" format=s16le rate=48000 \
    channels=1 > "$D/module" 2> /dev/null; do sleep 0.01; done
  until [ -p "$D/mic.fifo" ]; do sleep 0.01; done
  feed
  until pactl set-default-source fakemic 2> /dev/null; do sleep 0.05; done
}
unmic() {
  kill "$FEED" 2> /dev/null; wait "$FEED" 2> /dev/null; FEED=0
  pactl unload-module "$(cat "$D/module")"
}
manager() { wireplumber > "$D/wireplumber.log" 2>&1 & WP=$!; }
server() {
  pipewire > "$D/pipewire.log" 2>&1 & PW=$!
  until [ -S "$XDG_RUNTIME_DIR/pipewire-0" ]; do sleep 0.002; done
  manager
  pipewire-pulse > "$D/pulse.log" 2>&1 & PP=$!
  until pactl info > /dev/null 2>&1; do sleep 0.01; done
}
# measure T0 LABEL: records 8 s from now and prints the line of LABEL, times from T0.
measure() {
  local t0=$1 label=$2 start
  rm -f "$D/meas.wav"
  start=$(now)
  pw-record --target 0 --rate 48000 --channels 2 --format s16 -P '{ node.name=meas }' "$D/meas.wav" &
  local rec=$!
  local ok=1
  for pair in "fakemic:capture_MONO meas:input_FL" "parlomat_mic:capture_MONO meas:input_FR"; do
    local tries=0
    until pw-link $pair 2> /dev/null; do
      tries=$((tries + 1))
      [ $tries -gt 400 ] && { ok=0; break; }
      sleep 0.01
    done
  done
  sleep 8
  kill -INT "$rec"; wait "$rec" 2> /dev/null
  python3 - "$D/meas.wav" "$label" $(((start - t0) / 1000000)) "$ok" << 'EOF'
import sys, wave, struct
path, label, startMs, linked = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4] == "1"
try:
    w = wave.open(path)
    raw = w.readframes(w.getnframes())
except Exception:
    raw = b""
x = struct.unpack("<%dh" % (len(raw) // 2), raw)
left, right = x[0::2], x[1::2]
block = 240  # 5 ms
def env(s):
    return [sum(abs(v) for v in s[i:i + block]) / block for i in range(0, len(s) - block + 1, block)]
el, er = env(left), env(right)
onL = next((i for i, v in enumerate(el) if v > 1000), None)
onR = next((i for i, v in enumerate(er) if v > 1000), None)
if not linked:
    print("%-28s the recorder could not be linked" % label)
    sys.exit()
if onR is None:
    print("%-28s voice NOT back (recorded %d ms from %d ms)" % (label, len(right) * 1000 // 48000, startMs))
    sys.exit()
# The lag of the voice behind the microphone: from a burst's onset on the left (the first loud
# sample after 50 ms of quiet, a second once the voice is there) to the same onset on the right.
def onset(s, frm, to):
    quiet = 0
    for i in range(max(frm, 0), min(to, len(s))):
        if abs(s[i]) > 5000 and quiet >= 2400:
            return i
        quiet = quiet + 1 if abs(s[i]) < 500 else 0
    return None
oL = onset(left, onR * block + 48000, len(left))
oR = onset(right, oL - 2400, oL + 4800) if oL is not None else None
bestLag = oR - oL if oR is not None else -1
print("%-28s voice back %5d ms after; lag %d samples (%.1f ms)" %
      (label, startMs + onR * 5, bestLag, bestLag / 48.0))
EOF
}

dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" > "$D/dbus.log" 2>&1 &
PIDS+=("$!")
until [ -S "$D/bus" ]; do sleep 0.01; done
server
mic
"$TOOL" --stats > "$D/stats.json" 2> "$D/tool.log" &
LIVE=$!
until pactl list short sources 2> /dev/null | grep -q parlomat_mic; do sleep 0.01; done
measure "$(now)" "start"
for run in 1 2 3; do
  kill -9 "$PW"; wait "$PW" 2> /dev/null
  kill "$WP" "$PP" 2> /dev/null; wait "$WP" "$PP" 2> /dev/null
  kill "$FEED" 2> /dev/null; wait "$FEED" 2> /dev/null
  rm -f "$XDG_RUNTIME_DIR/pipewire-0" "$XDG_RUNTIME_DIR/pipewire-0.lock" "$XDG_RUNTIME_DIR/pulse/native" "$D/mic.fifo"
  sleep 1
  T0=$(now)
  server
  mic
  measure "$T0" "pipewire killed, $run"
done
for run in 1 2 3; do
  kill -9 "$WP"; wait "$WP" 2> /dev/null
  sleep 1
  T0=$(now)
  manager
  measure "$T0" "wireplumber killed, $run"
done
unmic
sleep 2
T0=$(now)
mic
measure "$T0" "input removed, made again"
for q in 64 1024 128 512 32 256 2048 0; do
  T0=$(now)
  pw-metadata -n settings 0 clock.force-quantum "$q" > /dev/null
  measure "$T0" "quantum $q"
done
kill "$LIVE"; wait "$LIVE"; LIVE=0
cat "$D/tool.log" "$D/stats.json"
