#!/bin/bash
# The live voice's reconnection time: parlomat-live runs in a private headless PipeWire session
# (its own XDG_RUNTIME_DIR in a temporary folder, as tests/live does); the server is killed
# (SIGKILL, WirePlumber and pipewire-pulse ended with it) and started again, five times. Prints
# the time from the new server's socket to parlomat_mic in the graph and to pactl listing it.
#   bench/pipewire/reconnect.sh [BUILD]       (BUILD: build/release by default)
set -u
BUILD=${1:-build/release}
TOOL=$(realpath "$BUILD/tools/parlomat-live/parlomat-live")
D=$(mktemp -d /tmp/parlomat-reconnect-XXXXXX)
export XDG_RUNTIME_DIR=$D/run XDG_CONFIG_HOME=$D/config XDG_STATE_HOME=$D/state
export DBUS_SESSION_BUS_ADDRESS=unix:path=$D/bus
unset PIPEWIRE_REMOTE PULSE_SERVER
mkdir -m 700 "$XDG_RUNTIME_DIR"
PIDS=()
cleanup() { for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$D"; }
trap cleanup EXIT
ms() { echo $(( ($2 - $1) / 1000000 )); }
server() {
  pipewire > "$D/pipewire.log" 2>&1 & PW=$!
  until [ -S "$XDG_RUNTIME_DIR/pipewire-0" ]; do sleep 0.002; done
  T0=$(date +%s%N)
  wireplumber > "$D/wireplumber.log" 2>&1 & WP=$!
  pipewire-pulse > "$D/pulse.log" 2>&1 & PP=$!
  PIDS+=("$PW" "$WP" "$PP")
}
dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" > "$D/dbus.log" 2>&1 &
PIDS+=("$!")
until [ -S "$D/bus" ]; do sleep 0.01; done
server
until pactl info > /dev/null 2>&1; do sleep 0.01; done
"$TOOL" --stats > "$D/stats.json" 2> "$D/tool.log" &
LIVE=$!
until pactl list short sources 2>/dev/null | grep -q parlomat_mic; do sleep 0.01; done
for run in 1 2 3 4 5; do
  kill -9 "$PW"; wait "$PW" 2>/dev/null
  kill "$WP" "$PP" 2>/dev/null; wait "$WP" "$PP" 2>/dev/null
  rm -f "$XDG_RUNTIME_DIR/pipewire-0" "$XDG_RUNTIME_DIR/pipewire-0.lock" "$XDG_RUNTIME_DIR/pulse/native"
  server
  until pw-cli ls Node 2>/dev/null | grep -q '"parlomat_mic"'; do sleep 0.005; done
  T1=$(date +%s%N)
  until pactl list short sources 2>/dev/null | grep -q parlomat_mic; do sleep 0.005; done
  T2=$(date +%s%N)
  echo "run $run: node back $(ms "$T0" "$T1") ms, listed by pactl $(ms "$T0" "$T2") ms after the server's socket"
  sleep 1
done
kill "$LIVE"; wait "$LIVE"
cat "$D/tool.log" "$D/stats.json"
