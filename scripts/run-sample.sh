#!/bin/sh
# The main job: builds the runtime and the packer, packs examples/sample into
# a projector, runs it (under Wine with a virtual display when not on
# Windows), saves a screenshot of the screen and closes the projector.
#   scripts/run-sample.sh [screenshot.png]
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh

out="$PWD/build/sample"
shot="${1:-$out/screenshot.png}"
mkdir -p "$out"

# The packer runs natively; the runtime is the Windows x86_64 build.
if [ ! -f build/host/build.ninja ]; then
    cmake -S . -B build/host -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build/host --target lyrpack
if [ ! -f build/win64/build.ninja ]; then
    cmake -S . -B build/win64 -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-x86_64-mingw.cmake" >/dev/null
fi
cmake --build build/win64 --target lyrprojector closewindow
build/host/tools/lyrpack pack examples/sample/project.json \
    --runtime build/win64/app/lyrprojector.exe -o "$out/sample.exe"
echo "packed: $out/sample.exe"

. scripts/wine-env.sh
start_wine "$PWD/build/win64/wineprefix"
trap stop_wine EXIT

cd "$out"
/usr/lib/wine/wine64 ./sample.exe &
projector=$!

# Wait for the main form, give the movie a moment, then take the picture.
title=$(sed -n 's/^ *"title": *"\(.*\)",*$/\1/p' "$OLDPWD/examples/sample/project.json" | head -1)
sleep 4
xwd -root -silent | convert xwd:- "$shot"
echo "screenshot: $shot"

/usr/lib/wine/wine64 "$OLDPWD/build/win64/tests/support/closewindow.exe" "$title" 30 || true
status=0
wait "$projector" || status=$?
echo "projector exit code: $status"
exit "$status"
