#!/usr/bin/env bash
# Runs the .bmf font reader fuzz target for the given number of seconds (default 60).
#   fuzz/bmf/run.sh [SECONDS]     BUILD=build/fuzz by default; fuzz/run-target.sh says the rest.
root="$(cd "$(dirname "$0")/../.." && pwd)"
exec "$root/fuzz/run-target.sh" bmf 16384 "${1:-60}" "$root"/Res/*.bmf "$root"/fuzz/bmf/seeds/*
