#!/usr/bin/env bash
# Runs the WAV readers' fuzz target for the given number of seconds (default 60).
#   fuzz/wav/run.sh [SECONDS]     BUILD=build/fuzz by default; fuzz/run-target.sh says the rest.
root="$(cd "$(dirname "$0")/../.." && pwd)"
exec "$root/fuzz/run-target.sh" wav 65536 "${1:-60}" "$root"/fuzz/wav/seeds/*
