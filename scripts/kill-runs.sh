#!/bin/bash
# Kills a packed projector at varied moments of its start-up and its run,
# many times in a row, then runs it once more to its normal end, and counts
# the workspaces left in the temporary folder after each step. It prints
# figures; it is not a test (the moments are random).
#   scripts/kill-runs.sh [runs]        (100 by default)
# The project carries an extension module and a library file, so that a
# workspace holds files. Runs in a Wine prefix of its own under build/.
set -eu
cd "$(dirname "$0")/.."
runs="${1:-100}"

cmake --build build/native --target lyrpack >/dev/null
cmake --build build/win64 --target lyrprojector lyrstandin closewindow waitwindow >/dev/null
work="$PWD/build/kill-runs"
rm -rf "$work/project" "$work/out"
mkdir -p "$work/project" "$work/out"
build/native/tools/lyrpack swf --frames 10 -o "$work/project/movie.swf" >/dev/null
head -c 65536 /dev/urandom >"$work/project/module.lyd"
head -c 1048576 /dev/urandom >"$work/project/data.bin"
cat >"$work/project/project.json" <<'JSON'
{
  "title": "kill runs",
  "forms": [{"name": "main", "windowTitle": "kill runs", "width": 320, "height": 240,
             "visible": true, "movie": "movie.swf"}],
  "extensionModules": ["module.lyd"],
  "library": {"data.bin": "data.bin"}
}
JSON
build/native/tools/lyrpack pack "$work/project/project.json" \
    --runtime build/win64/app/lyrprojector.exe -o "$work/out/projector.exe" >/dev/null
cp build/win64/flashhost/lyrstandin.ocx "$work/out/flash.ocx"

. scripts/wine-env.sh
start_wine "$work/wineprefix"
trap stop_wine EXIT
support="$PWD/build/win64/tests/support"
temp=$(find "$WINEPREFIX/drive_c/users" -maxdepth 4 -type d -name Temp | head -1)
workspaces() { find "$temp" -maxdepth 1 -type d -name 'wrd*.~lk' | wc -l; }
echo "temporary folder: $temp"
echo "workspaces before: $(workspaces)"

cd "$work/out"
# Start-up takes about two seconds on an idle machine; the moments spread
# over six, so that runs die both starting and running.
for i in $(seq 1 "$runs"); do
    delay=$(awk -v seed="$i$RANDOM" 'BEGIN { srand(seed); printf "%.2f", rand() * 6 }')
    "$WINE64" ./projector.exe &
    pid=$!
    sleep "$delay"
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    if [ $((i % 10)) -eq 0 ]; then
        echo "after $i killed runs: $(workspaces) workspace(s) left"
    fi
done

# One more run to its normal end: it must start, and leave nothing.
"$WINE64" ./projector.exe &
pid=$!
if "$WINE64" "$support/waitwindow.exe" LYRPELL3WINDOW 60 >/dev/null 2>&1; then
    echo "next start: main window shown; workspaces while it runs: $(workspaces)"
else
    echo "next start: NO main window"
fi
"$WINE64" "$support/closewindow.exe" "kill runs" 30 >/dev/null 2>&1 || true
wait "$pid" || echo "next start: exit code $?"
echo "workspaces after its normal end: $(workspaces)"
