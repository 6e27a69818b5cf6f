#!/bin/sh
# The main job: builds the runtime and the packer, packs examples/sample (its
# movies compiled from their ActionScript source) into a projector, runs it
# (under Wine with a virtual display when not on Windows), saves screenshots of the screen and closes the projector:
#   <screenshot>-splash.png  the splash while the main form opens
#   <screenshot>.png         the shaped main form, the translucent palette
#                            and the tray icon, once the splash has gone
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
# The sample's movies are compiled from examples/sample/*.as into
# build/win64/examples/sample, beside the extension module it carries.
cmake --build build/win64 --target lyrprojector lyrstandin closewindow waitwindow lyr_sample
build/host/tools/lyrpack pack build/win64/examples/sample/project.json \
    --runtime build/win64/app/lyrprojector.exe -o "$out/sample.exe"
# The player control ships beside the projector; here the stand-in control.
cp build/win64/flashhost/lyrstandin.ocx "$out/flash.ocx"
echo "packed: $out/sample.exe (with flash.ocx)"

. scripts/wine-env.sh
start_wine "$PWD/build/win64/wineprefix"
trap stop_wine EXIT

support="$PWD/build/win64/tests/support"
waitwindow() { /usr/lib/wine/wine64 "$support/waitwindow.exe" "$@"; }
screenshot() { xwd -root -silent | convert xwd:- "$1" && echo "screenshot: $1"; }

cd "$out"
/usr/lib/wine/wine64 ./sample.exe &
projector=$!

# The splash shows while the main form opens; the main form's picture comes
# after it. Layered windows show their own pixels only: what lies beneath a
# translucent or see-through part reads black on this display.
if waitwindow LYRPELL3SPLASHWINDOW 30; then
    screenshot "${shot%.png}-splash.png"
    waitwindow LYRPELL3SPLASHWINDOW 30 gone || true
fi
waitwindow LYRPELL3WINDOW 30 || true
# The palette's fade-in (170 steps of 4 ms) and the movies' first frames.
sleep 2
screenshot "$shot"

title=$(sed -n 's/^ *"title": *"\(.*\)",*$/\1/p' "$OLDPWD/examples/sample/project.json" | head -1)

/usr/lib/wine/wine64 "$OLDPWD/build/win64/tests/support/closewindow.exe" "$title" 30 || true
status=0
wait "$projector" || status=$?
echo "projector exit code: $status"
exit "$status"
