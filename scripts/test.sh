#!/bin/sh
# Installs what is missing, builds all three targets and runs every test layer:
# native unit tests and fuzz runs, then the Windows tests under Wine.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh native win64 win32

ctest --test-dir build/native --output-on-failure

. scripts/xvfb.sh
start_xvfb
trap stop_xvfb EXIT
export WINEPREFIX="$PWD/build/win64/wineprefix"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
[ -f "$WINEPREFIX/system.reg" ] || /usr/lib/wine/wine64 wineboot -i >/dev/null 2>&1 || true
ctest --test-dir build/win64 --output-on-failure
