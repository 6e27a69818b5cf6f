#!/bin/sh
# Configures and builds the named builds (default: native win64 win32).
#   native  portable core, tools and tests, clang with ASan/UBSan and the fuzz targets
#   win64   the runtime and tests for x86_64 Windows (these run under Wine here)
#   win32   the shipping 32-bit runtime (built and linked; it cannot run here)
#   bench   native release build of the benchmarks
set -eu
cd "$(dirname "$0")/.."
[ $# -eq 0 ] && set -- native win64 win32
# Separate trees for parallel work: LYR_BUILD_ROOT=build-mine scripts/build.sh native
root="${LYR_BUILD_ROOT:-build}"
# A compiler cache, when one is installed, makes rebuilds of several work
# trees cheap; the build does not need it.
launcher=""
command -v ccache >/dev/null 2>&1 && launcher="-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"

for build in "$@"; do
    case "$build" in
    native) args="-DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DLYR_SANITIZE=ON -DLYR_FUZZ=ON" ;;
    win64) args="-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/toolchain-x86_64-mingw.cmake" ;;
    win32) args="-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=$PWD/cmake/toolchain-i686-mingw.cmake" ;;
    bench) args="-DCMAKE_BUILD_TYPE=Release -DLYR_BENCH=ON" ;;
    *) echo "build.sh: unknown build '$build'" >&2; exit 2 ;;
    esac
    if [ ! -f "$root/$build/build.ninja" ]; then
        # shellcheck disable=SC2086
        cmake -S . -B "$root/$build" -G Ninja $args $launcher
    fi
    cmake --build "$root/$build"
done
