#!/bin/sh
# The first-language screen shown by an installed parlomat (run from /, with no PARLOMAT_RES: it
# finds its resources beside itself) is the build tree's, pixel for pixel. Headless (SDL's dummy
# drivers), each in a fresh data folder under WORK.
#   same-first-screen.sh INSTALLED_PARLOMAT BUILD_DIR WORK
set -eu
installed=$1 build=$2 work=$3
printf 'wait 200\nscreenshot %s\nquit\n' "$work/installed.png" >"$work/installed.txt"
printf 'wait 200\nscreenshot %s\nquit\n' "$work/built.png" >"$work/built.txt"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
unset PARLOMAT_RES PARLOMAT_HOME
(cd / && "$installed" --home "$work/home-installed" --script "$work/installed.txt")
"$build/parlomat" --home "$work/home-built" --script "$work/built.txt"
cmp "$work/installed.png" "$work/built.png"
