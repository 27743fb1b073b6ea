#!/usr/bin/env bash
# Runs the script fuzz target for the given number of seconds (default 60).
#   fuzz/script/run.sh [SECONDS]     BUILD=build/fuzz by default (make fuzz builds it)
# The corpus starts from fuzz/script/seeds and the earlier crashers; new inputs are kept in
# build/.../fuzz-script-corpus. A finding is written to build/.../fuzz-script-artifacts and moved to
# tests/data/script-crashers/, where the tests read it from then on.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD:-$root/build/fuzz}"
seconds="${1:-60}"
target="$build/fuzz/script/fuzz_script"
[ -x "$target" ] || { echo "no $target: build with make fuzz (or cmake -DPARLOMAT_FUZZ=ON, clang)" >&2; exit 1; }
corpus="$build/fuzz-script-corpus"
artifacts="$build/fuzz-script-artifacts"
crashers="$root/tests/data/script-crashers"
mkdir -p "$corpus" "$artifacts"
cp -n "$root"/fuzz/script/seeds/* "$corpus"/ 2>/dev/null || true
find "$crashers" -type f ! -name '*.md' -exec cp -n {} "$corpus"/ \; 2>/dev/null || true
"$target" -max_total_time="$seconds" -max_len=16384 -timeout=10 -rss_limit_mb=2048 \
  -dict="$root/fuzz/script/script.dict" -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus"
status=$?
found=0
for f in "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-*; do
  [ -e "$f" ] || continue
  mv -n "$f" "$crashers/" && found=1
done
[ "$found" = 1 ] && echo "findings copied to $crashers: add them to git" >&2
exit $status
