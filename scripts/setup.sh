#!/bin/sh
# Installs the Debian packages the build and the tests need; does nothing
# when they are all present. Run as root (or with sudo available).
set -eu

PACKAGES="
cmake ninja-build pkg-config
g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix binutils-mingw-w64
libz-mingw-w64-dev libgcrypt-mingw-w64-dev libgpg-error-mingw-w64-dev
g++ clang libclang-rt-14-dev clang-format
zlib1g-dev libgcrypt20-dev libgtest-dev googletest libbenchmark-dev
nlohmann-json3-dev libcli11-dev liblief-dev
osslsigncode openssl
wine wine64 xvfb xauth x11-apps imagemagick
"

. "$(dirname "$0")/packages.sh"
# wine32 cannot run on these machines and would make /usr/bin/wine pick the
# 32-bit loader, so it is never pulled in (no recommended packages).
# shellcheck disable=SC2046,SC2086
install_packages setup $(missing_packages $PACKAGES)
