#!/bin/sh
# The Debian package of the build tree (what make deb makes): built with CPack into a folder of
# its own, lintian finding no error and no warning in it, its control listing the libraries it
# needs, and its programs unpacked into a temporary root (dpkg-deb -x) running from there:
# parlomat --version, parlomat-fx --list, parlomat-fx on a file (the same bytes as the build
# tree's program gives) and a headless script whose first screen is the build tree's, with the
# resources the unpacked program finds beside itself.
#   deb.sh BUILD_DIR
set -eu
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

(cd "$build" && cpack -G DEB -B "$tmp/pkg") >"$tmp/cpack.log" 2>&1 || { cat "$tmp/cpack.log" >&2; exit 1; }
set -- "$tmp"/pkg/parlomat_*_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || { echo "no parlomat_VERSION_ARCH.deb made" >&2; exit 1; }
deb=$1
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg-deb -f "$deb" Architecture)
[ "$(basename "$deb")" = "parlomat_${version}_${arch}.deb" ] || { echo "badly named: $deb" >&2; exit 1; }

# No error and no warning; the notes (info, pedantic) may stay.
if ! lintian --fail-on error,warning "$deb" >"$tmp/lintian" 2>&1; then
    grep -v '^running with root privileges' "$tmp/lintian" >&2
    echo "lintian refuses $deb" >&2
    exit 1
fi

# The dependencies from dpkg-shlibdeps: the C library and those the programs link.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libc6 libsdl2-2.0-0 libsndfile1 libsoxr0 libpng16-16; do
    echo "$depends" | grep -q "\\b$lib\\b" || { echo "Depends lacks $lib: $depends" >&2; exit 1; }
done
dpkg-deb -I "$deb" | grep -q "^ Depends: " || { echo "dpkg-deb -I shows no Depends" >&2; exit 1; }

root=$tmp/root
dpkg-deb -x "$deb" "$root"
for page in parlomat parlomat-fx parlomat-live; do
    [ ! -e "$root/usr/bin/$page" ] || [ -f "$root/usr/share/man/man1/$page.1.gz" ] ||
        { echo "no manual page for $page" >&2; exit 1; }
done
[ -f "$root/usr/share/doc/parlomat/copyright" ] && [ -f "$root/usr/share/doc/parlomat/changelog.gz" ] ||
    { echo "no copyright or changelog" >&2; exit 1; }

[ "$("$root/usr/bin/parlomat" --version)" = "parlomat $version" ] || { echo "parlomat --version" >&2; exit 1; }
"$root/usr/bin/parlomat-fx" --list | grep -q '^1  robot ' || { echo "parlomat-fx --list" >&2; exit 1; }

# The stripped, hardened programs compute what the build tree's do.
le() { # VALUE BYTES: little-endian bytes
    n=$1 i=0
    while [ "$i" -lt "$2" ]; do printf "\\$(printf %03o $((n % 256)))"; n=$((n / 256)); i=$((i + 1)); done
}
raw=$(dirname "$0")/../data/speech-16k-mono.raw
size=$(wc -c <"$raw")
{ printf RIFF; le $((36 + size)) 4; printf 'WAVEfmt '; le 16 4; le 1 2; le 1 2; le 16000 4; le 32000 4; le 2 2
  le 16 2; printf data; le "$size" 4; cat "$raw"; } >"$tmp/in.wav"
"$root/usr/bin/parlomat-fx" -q --seed 3 robot "$tmp/in.wav" "$tmp/packaged.wav"
"$build/tools/parlomat-fx/parlomat-fx" -q --seed 3 robot "$tmp/in.wav" "$tmp/built.wav"
cmp "$tmp/packaged.wav" "$tmp/built.wav"

# A headless script from the unpacked root: the first-language screen, as the build tree's.
"$(dirname "$0")/same-first-screen.sh" "$root/usr/bin/parlomat" "$build" "$tmp"
echo "package $(basename "$deb") valid; Depends: $depends"
