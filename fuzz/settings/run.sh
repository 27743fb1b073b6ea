#!/usr/bin/env bash
# Runs the settings fuzz target for the given number of seconds (default 60).
#   fuzz/settings/run.sh [SECONDS]     BUILD=build/fuzz by default (make fuzz builds it)
# The corpus starts from fuzz/settings/seeds and the earlier crashers; new inputs are kept in
# build/.../fuzz-settings-corpus. A finding is written to build/.../fuzz-settings-artifacts and moved to
# tests/data/settings-crashers/, where the tests read it from then on.
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${BUILD:-$root/build/fuzz}"
seconds="${1:-60}"
target="$build/fuzz/settings/fuzz_settings"
[ -x "$target" ] || { echo "no $target: build with make fuzz (or cmake -DPARLOMAT_FUZZ=ON, clang)" >&2; exit 1; }
corpus="$build/fuzz-settings-corpus"
artifacts="$build/fuzz-settings-artifacts"
crashers="$root/tests/data/settings-crashers"
mkdir -p "$corpus" "$artifacts"
cp -n "$root"/fuzz/settings/seeds/* "$corpus"/ 2>/dev/null || true
find "$crashers" -type f ! -name '*.md' -exec cp -n {} "$corpus"/ \; 2>/dev/null || true
"$target" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -dict="$root/fuzz/settings/settings.dict" -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus"
status=$?
found=0
for f in "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-*; do
  [ -e "$f" ] || continue
  mv -n "$f" "$crashers/" && found=1
done
[ "$found" = 1 ] && echo "findings copied to $crashers: add them to git" >&2
exit $status
