#!/bin/sh
# Runs the benchmarks and prints their figures (they are never tests):
# the native ones from a release build, the Windows ones under Wine.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh bench >/dev/null
if [ ! -f build/win64/build.ninja ]; then
    cmake -S . -B build/win64 -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchain-x86_64-mingw.cmake" >/dev/null
fi
cmake --build build/win64 --target lyrprojector startup_bench minimal_window forms_external_call_bench timer_bench scale_bench >/dev/null

for bench in build/bench/tests/payload/payload_bench build/bench/tests/bridge/bridge_bench; do
    echo "== $(basename "$bench")"
    "$bench"
done

. scripts/wine-env.sh
start_wine "$PWD/build/win64/wineprefix"
trap stop_wine EXIT
winpath() { echo "Z:$1" | tr / '\\'; }
startup_bench() {
    /usr/lib/wine/wine64 build/win64/tests/app/startup_bench.exe \
        "$(winpath "$PWD/build/win64/app/lyrprojector.exe")" \
        "$(winpath "$PWD/build/win64/tests/app/minimal_window.exe")" 21
}
echo "== startup_bench"
startup_bench
# Every start-up step that asks the Wine server or the X server something
# waits for another process to wake; on an idle virtual machine a processor
# woken from its idle sleep costs far more than the step itself, and the
# projector asks many more such questions than the minimal program. Held at
# zero, the latency limit keeps the processors polling instead of sleeping,
# as latency benchmarks are usually run (needs write access to the device).
if [ -w /dev/cpu_dma_latency ]; then
    echo "== startup_bench, processors kept out of idle sleep"
    exec 3>/dev/cpu_dma_latency
    printf '\000\000\000\000' >&3
    startup_bench
    exec 3>&-
fi
# Start-up and memory with a 1 MiB and a 600 MiB library file, and a 100 MiB
# extraction against a plain copy; it writes about 1.4 GB under the prefix's
# temporary folder while it runs.
echo "== scale_bench"
/usr/lib/wine/wine64 build/win64/tests/app/scale_bench.exe \
    "$(winpath "$PWD/build/win64/app/lyrprojector.exe")" 7
echo "== forms_external_call_bench"
/usr/lib/wine/wine64 build/win64/tests/forms/forms_external_call_bench.exe
echo "== timer_bench"
/usr/lib/wine/wine64 build/win64/tests/modules/timer_bench.exe
