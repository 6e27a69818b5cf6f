#!/bin/sh
# Fails when a C++ file of the repository differs from what clang-format
# makes of it under the repository's .clang-format, naming each such file.
set -eu
cd "$(dirname "$0")/.."
unformatted=$(git ls-files -z '*.cpp' '*.h' |
    xargs -0 clang-format --dry-run 2>&1 |
    sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$unformatted" ]; then
    echo "These files differ from clang-format's layout (run clang-format -i on them):"
    echo "$unformatted"
    exit 1
fi
echo "check-format: every C++ file is formatted"
