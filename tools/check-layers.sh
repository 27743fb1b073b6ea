#!/usr/bin/env bash
# The layer rule of the sources, checked on their #include lines (run by `make test`):
#   tools/check-layers.sh [ROOT]
#
# Each file of src/ includes only its own layer and the layers below it:
# - src/platform (Osp/, core/) includes only itself.
# - src/fmk includes only itself and the platform layer.
# - A folder of src/app/common includes only itself, the folders before it in the order
#   pixels fonts events resources painters voice audio screens, fmk/ and the platform layer;
#   voice/ includes nothing else of the application (parlomat-fx and a live voice reuse it).
# - A backend (src/backends/X) includes only itself and the platform layer: nothing of the
#   application, of fmk, of the hosts, and no other backend.
# - An include of these layers that names none of the headers they may use (a folder of the
#   hosts, a misspelt path) is a breach too: the build would not find it either.
# Everywhere (src, tools, bench, fuzz, tests):
# - no relative include ("../screens/G.h", "./G.h"): an include from another folder names it
#   from its include root, a sibling's stays bare;
# - no project header in angle brackets (<screens/G.h>): those are for system headers.
# - No header under tests/ has the name of a header of src/: the tests' include folder comes
#   first, so such a header would shadow the real one.
# Prints each breach as FILE:LINE: reason and exits 1 when there is one.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

order=(pixels fonts events resources painters voice audio screens)
declare -A rank
for i in "${!order[@]}"; do rank[${order[$i]}]=$i; done
app=src/app/common
failed=0

breach() {
    echo "$1: $2" >&2
    failed=1
}

# The includes of a file as "LINE KIND PATH" lines, KIND being q (quotes) or a (angle brackets).
includes() {
    grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]' "$1" |
        sed -n -e 's/^\([0-9]*\):[^"<]*"\([^"]*\)".*/\1 q \2/p' -e 's/^\([0-9]*\):[^"<]*<\([^>]*\)>.*/\1 a \2/p' || true
}

# The layer and part of a path in src/ as "LAYER PART": "app screens", "app (top)",
# "fmk fmk", "platform platform", "backend sdl", "host desktop".
where_is() {
    local rel
    case "$1" in
    "$app"/*)
        rel=${1#"$app"/}
        case "$rel" in */*) echo "app ${rel%%/*}" ;; *) echo "app (top)" ;; esac
        ;;
    src/fmk/*) echo "fmk fmk" ;;
    src/platform/*) echo "platform platform" ;;
    src/backends/*)
        rel=${1#src/backends/}
        echo "backend ${rel%%/*}"
        ;;
    src/hosts/*)
        rel=${1#src/hosts/}
        echo "host ${rel%%/*}"
        ;;
    esac
}

# Where an include of FILE lands ("" when in no folder of src/): the file's own folder first
# (where the compiler looks first), then every include root of the project, whether or not the
# file's target may use it.
resolve() {
    local file=$1 inc=$2 r
    if [ -f "$(dirname "$file")/$inc" ]; then
        where_is "$(dirname "$file")/$inc"
        return
    fi
    for r in "$app" src/fmk/common src/platform src/backends src/hosts src/hosts/desktop src/hosts/apptest; do
        if [ -f "$r/$inc" ]; then
            where_is "$r/$inc"
            return
        fi
    done
    echo ""
}

describe() { # LAYER PART -> words
    case "$1" in
    app) echo "$2/ of the application" ;;
    fmk) echo "the runtime library" ;;
    platform) echo "the platform layer" ;;
    backend) echo "the $2 backend" ;;
    host) echo "the $2 host" ;;
    esac
}

# The rule for a file of src/ in LAYER/PART including INC, which lands in TLAYER/TPART
# (empty when it lands nowhere). Prints the reason of a breach, nothing when allowed.
rule() {
    local layer=$1 part=$2 inc=$3 tlayer=$4 tpart=$5
    if [ -z "$tlayer" ]; then
        [ "$layer" = host ] && return
        echo "includes $inc, which is none of the headers $(describe "$layer" "$part") may use"
        return
    fi
    case "$layer" in
    platform)
        [ "$tlayer" = platform ] || echo "the platform layer includes only itself, but includes $inc ($(describe "$tlayer" "$tpart"))"
        ;;
    fmk)
        case "$tlayer" in fmk | platform) ;; *) echo "the runtime library includes only itself and the platform layer, but includes $inc ($(describe "$tlayer" "$tpart"))" ;; esac
        ;;
    app)
        case "$tlayer" in
        fmk | platform) ;;
        app)
            if [ -z "${rank[$tpart]+x}" ]; then
                echo "includes $inc, which is in no folder of the layer order"
            elif [ "$part" = voice ] && [ "$tpart" != voice ]; then
                echo "voice/ includes nothing else of the application, but includes $inc"
            elif [ "${rank[$tpart]}" -gt "${rank[$part]}" ]; then
                echo "$part/ may not include $inc ($tpart/ comes after it)"
            fi
            ;;
        *) echo "the application may not include $inc ($(describe "$tlayer" "$tpart"), above it)" ;;
        esac
        ;;
    backend)
        case "$tlayer" in
        platform) ;;
        backend) [ "$tpart" = "$part" ] || echo "no backend includes another, but the $part backend includes $inc ($(describe "$tlayer" "$tpart"))" ;;
        *) echo "a backend includes only itself and the platform layer, but includes $inc ($(describe "$tlayer" "$tpart"))" ;;
        esac
        ;;
    esac
}

# Every file of src/.
while IFS= read -r -d '' file; do
    read -r layer part <<<"$(where_is "$file")"
    if [ "$layer" = app ] && [ -z "${rank[$part]+x}" ]; then
        breach "$file" "not in a folder of the layer order (${order[*]})"
        continue
    fi
    while read -r line kind inc; do
        [ -n "$inc" ] || continue
        case "$inc" in ../* | */../* | ./* | */./*)
            breach "$file:$line" "includes $inc, a relative path: name it from its include root, or bare for a sibling"
            continue
            ;;
        esac
        target=$(resolve "$file" "$inc")
        if [ "$kind" = a ]; then
            [ -z "$target" ] || breach "$file:$line" "includes the project header <$inc> in angle brackets: write #include \"$inc\""
            continue
        fi
        read -r tlayer tpart <<<"$target"
        reason=$(rule "$layer" "$part" "$inc" "${tlayer:-}" "${tpart:-}")
        [ -z "$reason" ] || breach "$file:$line" "$reason"
    done < <(includes "$file")
done < <(find src -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)

# The programs and tests above: no relative includes, no project header in angle brackets.
while IFS= read -r -d '' file; do
    while read -r line kind inc; do
        [ -n "$inc" ] || continue
        case "$inc" in ../* | */../* | ./* | */./*)
            breach "$file:$line" "includes $inc, a relative path: name it from its include root, or bare for a sibling"
            continue
            ;;
        esac
        if [ "$kind" = a ] && [ -n "$(resolve "$file" "$inc")" ]; then
            breach "$file:$line" "includes the project header <$inc> in angle brackets: write #include \"$inc\""
        fi
    done < <(includes "$file")
done < <(find tools bench fuzz tests -type f \( -name '*.cpp' -o -name '*.h' \) -not -path 'tests/data/*' -print0 2>/dev/null | sort -z)

# Test headers that would shadow a header of the sources.
declare -A srcHeader
while IFS= read -r -d '' h; do srcHeader[$(basename "$h")]=$h; done < <(find src -type f -name '*.h' -print0)
while IFS= read -r -d '' h; do
    name=$(basename "$h")
    if [ -n "${srcHeader[$name]+x}" ]; then breach "$h" "has the name of ${srcHeader[$name]} and would shadow it"; fi
done < <(find tests -type f -name '*.h' -not -path 'tests/data/*' -print0 | sort -z)

if [ "$failed" -ne 0 ]; then
    echo "check-layers: the layer rule is broken (see docs/ARCHITECTURE.md, Layers)" >&2
    exit 1
fi
