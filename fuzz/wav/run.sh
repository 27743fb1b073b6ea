#!/usr/bin/env bash
# Runs the wav fuzz target for the given number of seconds (default 60).
#   fuzz/wav/run.sh [SECONDS]     BUILD=build/fuzz by default (make fuzz builds it)
# The corpus starts from fuzz/wav/seeds and the earlier crashers; new inputs are kept in
# build/.../fuzz-wav-corpus. A finding is written to build/.../fuzz-wav-artifacts and moved to
# tests/data/wav-crashers/, where the tests read it from then on.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD:-$root/build/fuzz}"
seconds="${1:-60}"
target="$build/fuzz/wav/fuzz_wav"
[ -x "$target" ] || { echo "no $target: build with make fuzz (or cmake -DPARLOMAT_FUZZ=ON, clang)" >&2; exit 1; }
corpus="$build/fuzz-wav-corpus"
artifacts="$build/fuzz-wav-artifacts"
crashers="$root/tests/data/wav-crashers"
mkdir -p "$corpus" "$artifacts"
cp -n "$root"/fuzz/wav/seeds/* "$corpus"/ 2>/dev/null || true
find "$crashers" -type f ! -name '*.md' -exec cp -n {} "$corpus"/ \; 2>/dev/null || true
LSAN_OPTIONS="suppressions=$root/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
  "$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
  -dict="$root/fuzz/wav/wav.dict" -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus"
status=$?
found=0
for f in "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-*; do
  [ -e "$f" ] || continue
  mv -n "$f" "$crashers/" && found=1
done
[ "$found" = 1 ] && echo "findings copied to $crashers: add them to git" >&2
exit $status
