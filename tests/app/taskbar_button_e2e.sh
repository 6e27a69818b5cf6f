#!/bin/sh
# A main window whose project keeps it off the taskbar has its button taken
# away through the system's taskbar list. This Wine shows no change for that
# anywhere a test can read (no window manager runs on the virtual screen, and
# its own desktop taskbar keeps the button), but it traces every taskbar-list
# call with the window's handle: the projector runs with that trace on, and
# the trace must name its main window exactly when the project asks. A
# layered main window leaves the taskbar as a tool window instead (checked
# in ProjectorRunTest), so it makes no such call.
#   taskbar_button_e2e.sh <lyrpack.exe> <runtime.exe> <player control> <closewindow.exe>
#                         <work folder> <wine-run.sh>
set -eu
lyrpack=$1 runtime=$2 control=$3 closewindow=$4 work=$5 winerun=$6
fail() { echo "FAIL: $*" >&2; exit 1; }
# Waits (up to a minute) until the player's transcript shows the movie's
# first frame. Start-up removes the taskbar button in work it queues before
# the movie's first frame can be shown, so a close request sent after that
# frame is handled after the removal.
wait_first_frame() {
    tries=0
    until grep -q "	frame	1" "$1" 2>/dev/null; do
        tries=$((tries + 1))
        [ "$tries" -le 600 ] || return 1
        sleep 0.1
    done
}
rm -rf "$work" && mkdir -p "$work" && cd "$work"
cp "$control" flash.ocx

"$winerun" "$lyrpack" swf --width 200 --height 100 -o "Z:$work/movie.swf" >/dev/null ||
    fail "cannot write the movie"

# name, showInTaskbar, shapeKind, whether the main window's button is deleted
for case in "ordinary-off false 0 yes" "ordinary-on true 0 no" "transparent-off false 3 no"; do
    set -- $case
    name=$1 shown=$2 shape=$3 deleted=$4
    cat >"$name.json" <<JSON
{"title": "Taskbar", "showInTaskbar": $shown,
 "forms": [{"name": "main", "movie": "movie.swf", "width": 200, "height": 100,
            "visible": true, "shapeKind": $shape, "windowTitle": "Taskbar $name"}]}
JSON
    "$winerun" "$lyrpack" pack "Z:$work/$name.json" --runtime "Z:$runtime" -o "Z:$work/$name.exe" \
        >pack.txt 2>&1 || fail "packing $name: $(cat pack.txt)"

    rm -f "$name-transcript.txt"
    LYR_PLAYER_TRANSCRIPT="$work/$name-transcript.txt" WINEDEBUG=+explorerframe \
        "$winerun" "Z:$work/$name.exe" >/dev/null 2>"$name-trace.txt" &
    projector=$!
    wait_first_frame "$name-transcript.txt" ||
        { kill "$projector"; fail "$name: the movie showed no first frame"; }
    "$winerun" "$closewindow" "Taskbar $name" 30 >closed.txt ||
        { kill "$projector"; fail "$name: no main window"; }
    handle=$(tr -d '\r' <closed.txt)
    set +e
    wait "$projector"
    code=$?
    set -e
    [ "$code" -eq 0 ] || fail "$name: exit code $code"

    if grep -qi "taskbar_list_DeleteTab iface [0-9a-f]*, hwnd $handle\$" "$name-trace.txt"; then
        found=yes
    else
        found=no
    fi
    [ "$found" = "$deleted" ] || fail "$name: main window $handle's button deleted: $found," \
        "expected $deleted; taskbar calls: $(grep -i taskbar_list_ "$name-trace.txt" | tr '\n' ' ')"
done
echo "taskbar_button_e2e: ok"
