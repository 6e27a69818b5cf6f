#!/bin/sh
# Installs what is missing, builds all three targets, checks the C++ layout
# against .clang-format and runs every test layer:
# the native unit tests, bounded fuzz runs and the player tests (which install
# their browser and npm packages on first use), then the Windows tests under Wine.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh native win64 win32

status=0
scripts/check-format.sh || status=1
ctest --test-dir build/native --output-on-failure --parallel 2 || status=1

. scripts/wine-env.sh
start_wine "$PWD/build/win64/wineprefix"
trap stop_wine EXIT
ctest --test-dir build/win64 --output-on-failure || status=1
exit $status
