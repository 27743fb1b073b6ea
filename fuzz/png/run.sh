#!/usr/bin/env bash
# Runs the PNG decoder fuzz target for the given number of seconds (default 60).
#   fuzz/png/run.sh [SECONDS]     BUILD=build/fuzz by default (make fuzz builds it)
# The corpus starts from PngSuite and the earlier crashers; new inputs are kept in
# build/.../fuzz-png-corpus. A finding is written to build/.../fuzz-png-artifacts and copied to
# tests/data/png-crashers/, where the test PngCrashers decodes it from then on.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD:-$root/build/fuzz}"
seconds="${1:-60}"
target="$build/fuzz/png/fuzz_png"
[ -x "$target" ] || { echo "no $target: build with make fuzz (or cmake -DPARLOMAT_FUZZ=ON, clang)" >&2; exit 1; }
corpus="$build/fuzz-png-corpus"
artifacts="$build/fuzz-png-artifacts"
crashers="$root/tests/data/png-crashers"
mkdir -p "$corpus" "$artifacts"
cp -n "$root"/tests/data/pngsuite/*.png "$corpus"/ 2>/dev/null || true
find "$crashers" -type f ! -name '*.md' -exec cp -n {} "$corpus"/ \; 2>/dev/null || true
"$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -dict="$root/fuzz/png/png.dict" -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus"
status=$?
found=0
for f in "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-*; do
  [ -e "$f" ] || continue
  cp -n "$f" "$crashers/" && found=1
done
[ "$found" = 1 ] && echo "findings copied to $crashers: add them to git" >&2
exit $status
