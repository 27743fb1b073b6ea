#!/usr/bin/env bash
# The layer check's own behaviour, on a small tree of the project's shape built here: the tree
# as built passes; each include of the table of breaches, planted alone into one file, fails the
# check, which names that file and line and gives the reason; each include of the table of
# allowed ones passes.
#   check-layers-test.sh SOURCE_DIR
set -euo pipefail
check=$1/tools/check-layers.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
tree=$tmp/tree
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# Every file starts with two lines, so that a planted include is line 3.
make_file() {
    mkdir -p "$(dirname "$tree/$1")"
    printf '// %s\n#include <cstdint>\n' "$(basename "$1")" >"$tree/$1"
}
for f in src/platform/Osp/Io/File.h src/platform/core/LiveSession.h src/platform/core/LiveSession.cpp \
    src/fmk/common/fmk/GnoObject.h src/fmk/common/fmk/GnoObject.cpp \
    src/app/common/pixels/AppImage.h src/app/common/events/Tf.h src/app/common/events/TfCanvas.cpp \
    src/app/common/resources/Res.h src/app/common/resources/Str.h src/app/common/screens/SkBar.h \
    src/app/common/voice/WavFile.h src/app/common/voice/WavFile.cpp \
    src/app/common/audio/AudioDev.h src/app/common/screens/G.h src/app/common/screens/Live.cpp \
    src/backends/sdl/SdlWake.h src/backends/sdl/SdlWake.cpp src/backends/pipewire/PwLiveSession.h \
    src/backends/pipewire/PwLiveSession.cpp src/backends/testhost/FakeLiveSession.h \
    src/hosts/desktop/DataFolderLock.h src/hosts/desktop/GEngine.cpp src/hosts/audiofile/AudioFileReader.h \
    tools/parlomat-fx/FxTool.cpp tests/voice/WavFileTest.cpp tests/support/ClassScope.h; do
    make_file "$f"
done

run_check() { "$check" "$tree" >"$tmp/out" 2>&1; }

if ! run_check; then
    fail "the tree as built does not pass:"
    cat "$tmp/out" >&2
fi

# FILE | INCLUDE LINE | a part of the reason
breaches=(
    'src/app/common/screens/Live.cpp|#include "pipewire/PwLiveSession.h"|the application may not include pipewire/PwLiveSession.h (the pipewire backend'
    'src/app/common/screens/Live.cpp|#include "testhost/FakeLiveSession.h"|the application may not include testhost/FakeLiveSession.h (the testhost backend'
    'src/app/common/screens/Live.cpp|#include "DataFolderLock.h"|(the desktop host'
    'src/app/common/screens/Live.cpp|#include "audiofile/AudioFileReader.h"|(the audiofile host'
    'src/platform/core/LiveSession.cpp|#include "host/DataFolderLock.h"|includes host/DataFolderLock.h, which is none of the headers the platform layer may use'
    'src/platform/core/LiveSession.cpp|#include "DataFolderLock.h"|the platform layer includes only itself, but includes DataFolderLock.h (the desktop host)'
    'src/platform/core/LiveSession.cpp|#include "fmk/GnoObject.h"|the platform layer includes only itself'
    'src/platform/core/LiveSession.cpp|#include "sdl/SdlWake.h"|the platform layer includes only itself'
    'src/fmk/common/fmk/GnoObject.cpp|#include "screens/G.h"|the runtime library includes only itself and the platform layer'
    'src/fmk/common/fmk/GnoObject.cpp|#include "testhost/FakeLiveSession.h"|the runtime library includes only itself and the platform layer'
    'src/app/common/voice/WavFile.cpp|#include "../screens/G.h"|includes ../screens/G.h, a relative path'
    'src/app/common/voice/WavFile.cpp|#include "./WavFile.h"|a relative path'
    'src/app/common/voice/WavFile.cpp|#include <screens/G.h>|the project header <screens/G.h> in angle brackets'
    'src/app/common/voice/WavFile.cpp|#  include <WavFile.h>|the project header <WavFile.h> in angle brackets'
    'src/app/common/voice/WavFile.cpp|#include "screens/G.h"|voice/ includes nothing else of the application'
    'src/app/common/voice/WavFile.cpp|#include "pixels/AppImage.h"|voice/ includes nothing else of the application'
    'src/app/common/events/Tf.h|#include "screens/G.h"|events/ may not include screens/G.h (screens/ comes after it)'
    'src/app/common/events/Tf.h|#include "resources/Res.h"|events/ may not include resources/Res.h'
    'src/app/common/events/Tf.h|#include "audio/AudioDev.h"|events/ may not include audio/AudioDev.h'
    'src/app/common/events/TfCanvas.cpp|#include "screens/SkBar.h"|events/ may not include screens/SkBar.h (screens/ comes after it)'
    'src/app/common/events/TfCanvas.cpp|#include "resources/Str.h"|events/ may not include resources/Str.h'
    'src/app/common/pixels/AppImage.h|#include "screens/G.h"|pixels/ may not include screens/G.h'
    'src/app/common/screens/Live.cpp|#include "screens/Missing.h"|includes screens/Missing.h, which is none of the headers screens/ of the application may use'
    'src/backends/sdl/SdlWake.cpp|#include "testhost/FakeLiveSession.h"|no backend includes another, but the sdl backend includes testhost/FakeLiveSession.h'
    'src/backends/pipewire/PwLiveSession.cpp|#include "sdl/SdlWake.h"|no backend includes another'
    'src/backends/sdl/SdlWake.cpp|#include "fmk/GnoObject.h"|a backend includes only itself and the platform layer, but includes fmk/GnoObject.h (the runtime library)'
    'src/backends/sdl/SdlWake.cpp|#include "screens/G.h"|a backend includes only itself and the platform layer'
    'src/backends/sdl/SdlWake.cpp|#include "DataFolderLock.h"|a backend includes only itself and the platform layer'
    'src/hosts/desktop/GEngine.cpp|#include "../../app/common/screens/G.h"|a relative path'
    'src/hosts/desktop/GEngine.cpp|#include <sdl/SdlWake.h>|in angle brackets'
    'tools/parlomat-fx/FxTool.cpp|#include <voice/WavFile.h>|in angle brackets'
    'tests/voice/WavFileTest.cpp|#include "../support/ClassScope.h"|a relative path'
)
# FILE | INCLUDE LINE
allowed=(
    'src/app/common/screens/Live.cpp|#include "G.h"'
    'src/app/common/screens/Live.cpp|#include "voice/WavFile.h"'
    'src/app/common/screens/Live.cpp|#include "audio/AudioDev.h"'
    'src/app/common/screens/Live.cpp|#include "fmk/GnoObject.h"'
    'src/app/common/screens/Live.cpp|#include "core/LiveSession.h"'
    'src/app/common/resources/Res.h|#include "events/Tf.h"'
    'src/app/common/voice/WavFile.cpp|#include "WavFile.h"'
    'src/app/common/voice/WavFile.cpp|#include "Osp/Io/File.h"'
    'src/fmk/common/fmk/GnoObject.cpp|#include "Osp/Io/File.h"'
    'src/platform/core/LiveSession.cpp|#include "LiveSession.h"'
    'src/platform/core/LiveSession.cpp|#include "Osp/Io/File.h"'
    'src/backends/sdl/SdlWake.cpp|#include "sdl/SdlWake.h"'
    'src/backends/sdl/SdlWake.cpp|#include "core/LiveSession.h"'
    'src/backends/pipewire/PwLiveSession.cpp|#include <pipewire/pipewire.h>'
    'src/hosts/desktop/GEngine.cpp|#include "sdl/SdlWake.h"'
    'src/hosts/desktop/GEngine.cpp|#include "screens/G.h"'
    'src/hosts/desktop/GEngine.cpp|#include "audiofile/AudioFileReader.h"'
    'tests/voice/WavFileTest.cpp|#include "support/ClassScope.h"'
)

plant() { # FILE INCLUDE: the include as line 3 of FILE
    cp "$tree/$1" "$tmp/saved"
    { head -n 2 "$tmp/saved"; printf '%s\n' "$2"; tail -n +3 "$tmp/saved"; } >"$tree/$1"
}
unplant() { cp "$tmp/saved" "$tree/$1"; }

for row in "${breaches[@]}"; do
    IFS='|' read -r file inc reason <<<"$row"
    plant "$file" "$inc"
    if run_check; then
        fail "$file: $inc passed"
    elif ! grep -qF "$file:3: " "$tmp/out"; then
        fail "$file: $inc did not name $file:3:"
        cat "$tmp/out" >&2
    elif ! grep -F "$file:3: " "$tmp/out" | grep -qF -- "$reason"; then
        fail "$file: $inc did not say \"$reason\":"
        cat "$tmp/out" >&2
    elif [ "$(grep -c ':[0-9]*: ' "$tmp/out")" -ne 1 ]; then
        fail "$file: $inc gave more than its own breach:"
        cat "$tmp/out" >&2
    fi
    unplant "$file"
done
for row in "${allowed[@]}"; do
    IFS='|' read -r file inc <<<"$row"
    plant "$file" "$inc"
    if ! run_check; then
        fail "$file: $inc was refused:"
        cat "$tmp/out" >&2
    fi
    unplant "$file"
done

# A test header with the name of a source header would shadow it.
make_file tests/support/WavFile.h
if run_check || ! grep -qF "tests/support/WavFile.h: has the name of src/app/common/voice/WavFile.h" "$tmp/out"; then
    fail "a test header shadowing src/app/common/voice/WavFile.h passed"
fi

[ "$failures" -eq 0 ] || {
    echo "$failures case(s) of the layer check failed" >&2
    exit 1
}
echo "check-layers: ${#breaches[@]} breaches refused, ${#allowed[@]} includes allowed"
