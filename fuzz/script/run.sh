#!/usr/bin/env bash
# Runs the host script fuzz target for the given number of seconds (default 60).
#   fuzz/script/run.sh [SECONDS]     BUILD=build/fuzz by default; fuzz/run-target.sh says the rest.
root="$(cd "$(dirname "$0")/../.." && pwd)"
exec "$root/fuzz/run-target.sh" script 16384 "${1:-60}" "$root"/fuzz/script/seeds/*
