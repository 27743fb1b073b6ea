#!/usr/bin/env bash
# Runs the settings file fuzz target for the given number of seconds (default 60).
#   fuzz/settings/run.sh [SECONDS]     BUILD=build/fuzz by default; fuzz/run-target.sh says the rest.
root="$(cd "$(dirname "$0")/../.." && pwd)"
exec "$root/fuzz/run-target.sh" settings 8192 "${1:-60}" "$root"/fuzz/settings/seeds/*
