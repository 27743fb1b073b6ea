#!/usr/bin/env bash
# Runs the .bmf fuzz target for the given number of seconds (default 60).
#   fuzz/bmf/run.sh [SECONDS]     BUILD=build/fuzz by default (make fuzz builds it)
# The corpus starts from the shipped fonts, the small fonts in fuzz/bmf/seeds and the earlier
# crashers; new findings are kept in build/.../fuzz-bmf-corpus, crashes in fuzz-bmf-artifacts.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD:-$root/build/fuzz}"
seconds="${1:-60}"
target="$build/fuzz/bmf/fuzz_bmf"
[ -x "$target" ] || { echo "no $target: build with make fuzz (or cmake -DPARLOMAT_FUZZ=ON, clang)" >&2; exit 1; }
corpus="$build/fuzz-bmf-corpus"
artifacts="$build/fuzz-bmf-artifacts"
mkdir -p "$corpus" "$artifacts"
cp -n "$root"/Res/*.bmf "$root"/fuzz/bmf/seeds/* "$corpus"/ 2>/dev/null || true
cp -n "$root"/tests/data/bmf-crashers/* "$corpus"/ 2>/dev/null || true
exec "$target" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus"
