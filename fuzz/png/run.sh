#!/usr/bin/env bash
# Runs the PNG decoder fuzz target for the given number of seconds (default 60).
#   fuzz/png/run.sh [SECONDS]     BUILD=build/fuzz by default; fuzz/run-target.sh says the rest.
root="$(cd "$(dirname "$0")/../.." && pwd)"
exec "$root/fuzz/run-target.sh" png 65536 "${1:-60}" "$root"/tests/data/pngsuite/*.png
