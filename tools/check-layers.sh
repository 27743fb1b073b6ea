#!/usr/bin/env bash
# The layer rule of the sources, checked on their #include lines (run by `make test`):
#   tools/check-layers.sh [ROOT]
#
# - A folder of src/app/common includes only itself and the folders before it, in the order
#   pixels fonts events resources painters voice audio screens (plus fmk/ and the platform
#   layer). The one exception: events/TfCanvas.cpp draws the silent-mode question with the
#   screens' parts.
# - voice/ includes nothing else of the application (parlomat-fx and a live voice reuse it).
# - src/fmk includes nothing of the application; src/platform/{Osp,core} and src/backends include nothing
#   of the application and nothing of fmk.
# - No header under tests/ has the name of a header of src/: the tests' include folder comes
#   first, so such a header would shadow the real one.
# Prints each breach as FILE:LINE: reason and exits 1 when there is one.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

order=(pixels fonts events resources painters voice audio screens)
declare -A rank
for i in "${!order[@]}"; do rank[${order[$i]}]=$i; done
exception="src/app/common/events/TfCanvas.cpp"
app=src/app/common
failed=0

breach() {
    echo "$1: $2" >&2
    failed=1
}

# The quoted includes of a file as "LINE PATH" lines.
includes() { grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$1" | sed 's/^\([0-9]*\):[^"]*"\([^"]*\)".*/\1 \2/' || true; }

# The application folder an include of file names ("" when none): a folder-qualified include
# of src/app/common, or a bare one that is a sibling of a file in the application.
app_folder_of() {
    local file=$1 inc=$2
    if [ -e "$(dirname "$file")/$inc" ]; then
        case "$file" in "$app"/*/*) local rel=${file#"$app"/}; echo "${rel%%/*}"; return ;; esac
        echo ""
        return
    fi
    if [ -e "$app/$inc" ]; then
        case "$inc" in */*) echo "${inc%%/*}" ;; *) echo "(top)" ;; esac
        return
    fi
    echo ""
}

while IFS= read -r -d '' file; do
    rel=${file#"$app"/}
    folder=${rel%%/*}
    if [ -z "${rank[$folder]+x}" ]; then
        breach "$file" "not in a folder of the layer order (${order[*]})"
        continue
    fi
    while read -r line inc; do
        [ -n "$inc" ] || continue
        target=$(app_folder_of "$file" "$inc")
        [ -n "$target" ] || continue
        if [ -z "${rank[$target]+x}" ]; then
            breach "$file:$line" "includes $inc, which is in no folder of the layer order"
        elif [ "$folder" = voice ] && [ "$target" != voice ]; then
            breach "$file:$line" "voice/ includes nothing else of the application, but includes $inc"
        elif [ "${rank[$target]}" -gt "${rank[$folder]}" ] && [ "$file" != "$exception" ]; then
            breach "$file:$line" "$folder/ may not include $inc ($target/ comes after it)"
        fi
    done < <(includes "$file")
done < <(find "$app" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)

# The runtime library and the platform layer below the application.
while IFS= read -r -d '' file; do
    while read -r line inc; do
        [ -n "$inc" ] || continue
        [ -e "$(dirname "$file")/$inc" ] && continue # a sibling
        if [ -e "$app/$inc" ]; then
            breach "$file:$line" "includes $inc of the application"
        elif [ "${file#src/fmk}" = "$file" ] && [ -e "src/fmk/common/$inc" ]; then
            breach "$file:$line" "includes $inc of the runtime library, which is above the platform layer"
        fi
    done < <(includes "$file")
done < <(find src/fmk src/platform/Osp src/platform/core src/backends -type f \( -name '*.cpp' -o -name '*.h' \) \
    -print0 | sort -z)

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
