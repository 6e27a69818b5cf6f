#!/bin/sh
# Runs the relay tests: installs what they need when missing (the player
# tests' browser and npm packages, and Debian's haxe, which builds the
# version 10 test movie from its source here), then the checks of run.mjs.
#   run.sh <lyrpack.exe> <runtime.exe> <relay control> <movies folder> <work folder> <wine-run.sh>
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
tools="${LYR_PLAYER_TOOLS:-$root/build/player-tools}"
sh "$root/tests/player/setup.sh" "$tools"
. "$root/scripts/packages.sh"
command -v haxe >/dev/null 2>&1 || install_packages "relay setup" haxe

work=$5
mkdir -p "$work"
haxe -cp "$here/movies" -main Callback -swf "$work/callback.swf" -swf-version 10
# Node resolves packages beside the scripts, so they run from the tools folder.
cp "$here/run.mjs" "$here/relay.mjs" "$tools/"
exec node "$tools/run.mjs" "$1" "$2" "$3" "$4" "$work" "$6" "$tools/node_modules"
