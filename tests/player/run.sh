#!/bin/sh
# Runs the player tests: installs the tools they need when missing, then the
# checks of run.mjs against the given movies and command core.
#   run.sh <folder with bridge.swf and harness.swf> <core pipe program>
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
tools="${LYR_PLAYER_TOOLS:-$root/build/player-tools}"
sh "$here/setup.sh" "$tools"
# Node resolves packages beside the script, so it runs from the tools folder.
cp "$here/run.mjs" "$tools/run.mjs"
exec node "$tools/run.mjs" "$1" "$2" "$tools/node_modules"
