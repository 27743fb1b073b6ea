#!/usr/bin/env bash
# Runs one libFuzzer target for a while; each fuzz/NAME/run.sh calls it with its own inputs:
#   fuzz/run-target.sh NAME MAX_LEN SECONDS [SEED_FILE...]     BUILD=build/fuzz by default
# The target is BUILD/fuzz/NAME/fuzz_NAME (make fuzz builds it). The corpus starts from the seed
# files and the earlier findings in tests/data/NAME-crashers/; new inputs are kept in
# BUILD/fuzz-NAME-corpus, with fuzz/NAME/NAME.dict as the dictionary where there is one. A finding
# is written to BUILD/fuzz-NAME-artifacts and moved to tests/data/NAME-crashers/, where the tests
# read it from then on (moved, so that a finding renamed there is not brought back).
set -uo pipefail
[ $# -ge 3 ] || { echo "usage: $0 NAME MAX_LEN SECONDS [SEED_FILE...]" >&2; exit 2; }
name="$1" max_len="$2" seconds="$3"
shift 3
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD:-$root/build/fuzz}"
target="$build/fuzz/$name/fuzz_$name"
[ -x "$target" ] || { echo "no $target: build with make fuzz (or cmake -DPARLOMAT_FUZZ=ON, clang)" >&2; exit 1; }
corpus="$build/fuzz-$name-corpus"
artifacts="$build/fuzz-$name-artifacts"
crashers="$root/tests/data/$name-crashers"
mkdir -p "$corpus" "$artifacts" "$crashers"
for f in "$@"; do [ -f "$f" ] && cp -n "$f" "$corpus"/; done
find "$crashers" -type f ! -name '*.md' -exec cp -n {} "$corpus"/ \; 2>/dev/null || true
dict=()
[ -f "$root/fuzz/$name/$name.dict" ] && dict=(-dict="$root/fuzz/$name/$name.dict")
# libvorbis's known leak on damaged Ogg data is listed there, as for the tests.
LSAN_OPTIONS="suppressions=$root/tests/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
  "$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048 \
  "${dict[@]}" -artifact_prefix="$artifacts/" -print_final_stats=1 "$corpus"
status=$?
found=0
for f in "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-*; do
  [ -e "$f" ] || continue
  mv -n "$f" "$crashers/" && found=1
done
[ "$found" = 1 ] && echo "findings moved to $crashers: add them to git" >&2
exit $status
