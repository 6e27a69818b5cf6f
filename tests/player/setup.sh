#!/bin/sh
# Installs what the player tests need and nothing else needs: Debian's
# chromium, nodejs and npm, and the npm packages locked in
# package-lock.json (the Ruffle player, puppeteer-core) into <tools>.
#   setup.sh <tools folder>
set -eu
here=$(cd "$(dirname "$0")" && pwd)
tools=$1
. "$here/../../scripts/packages.sh"

# Checked by command: node may come from a Debian package of another name
# that brings npm with it.
missing=""
command -v chromium >/dev/null 2>&1 || missing="$missing chromium"
command -v node >/dev/null 2>&1 || missing="$missing nodejs"
command -v npm >/dev/null 2>&1 || missing="$missing npm"
# shellcheck disable=SC2086
install_packages "player setup" $missing

mkdir -p "$tools"
if [ ! -d "$tools/node_modules" ] || ! cmp -s "$here/package-lock.json" "$tools/package-lock.json"; then
    cp "$here/package.json" "$here/package-lock.json" "$tools/"
    (cd "$tools" && npm ci --no-audit --no-fund --loglevel=error)
fi
