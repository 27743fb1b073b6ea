#!/bin/sh
# Renders the sample screens of the painters into OUTDIR (see preview.cpp):
#   tools/preview/make-previews.sh OUTDIR [BUILDDIR]
# BUILDDIR defaults to build/preview; the preview tool is built there first.
set -eu
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 OUTDIR [BUILDDIR]" >&2
    exit 1
fi
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$1
build=${2:-$root/build/preview}
mkdir -p "$out"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release && cmake --build "$build" -j4 --target preview; } >"$log" 2>&1; then
    cat "$log" >&2
    exit 1
fi
exe=$(find "$build" -type f -name preview -perm -u+x | head -n 1)
"$exe" "$out" "$root/Res"
