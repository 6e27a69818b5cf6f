#!/bin/sh
# Rewrites the generated tables of the movie authors' reference
# (docs/reference/) from this tree's runtime: builds lyrreference for
# Windows x86_64 and runs it under Wine.
#   scripts/reference-tables.sh
set -eu
cd "$(dirname "$0")/.."
root="${LYR_BUILD_ROOT:-build}"
if [ ! -f "$root/win64/build.ninja" ]; then
    cmake -S . -B "$root/win64" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-x86_64-mingw.cmake" >/dev/null
fi
cmake --build "$root/win64" --target lyrreference
"$root/win64/wine-run.sh" "$root/win64/tests/docs/lyrreference.exe" "Z:$PWD/docs/reference"
echo "written: docs/reference/commands.md classes.md events.md"
