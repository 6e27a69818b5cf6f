#!/bin/sh
# lyrpack as a program: packs the sample into a projector, inspects and
# extracts it, and checks the exit codes of a damaged payload and bad usage.
#   lyrpack_cli.sh <lyrpack> <sample folder> <work folder>
set -eu
lyrpack=$1 sample=$2 work=$3
rm -rf "$work" && mkdir -p "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

"$lyrpack" swf --version 8 --width 64 --height 48 --fps 30 --frames 2 --background 102030 -o "$work/runtime.bin" >/dev/null
"$lyrpack" pack "$sample/project.json" --runtime "$work/runtime.bin" -o "$work/projector.exe" >/dev/null
"$lyrpack" inspect "$work/projector.exe" --extract "$work/out" >"$work/inspect.json"
grep -q '"title": "lyr sample"' "$work/inspect.json" || fail "inspect does not show the title"
cmp -s "$sample/movie.swf" "$work/out/forms/0/movie.swf" || fail "extracted movie differs"
cmp -s "$sample/readme.txt" "$work/out/library/0_readme.txt" || fail "extracted library file differs"
[ -f "$work/out/project.json" ] || fail "no project.json extracted"

head -c 300 "$work/projector.exe" >"$work/cut.exe"
set +e
"$lyrpack" inspect "$work/cut.exe" >/dev/null 2>"$work/err.txt"; code=$?
set -e
[ "$code" -eq 1 ] || fail "damaged payload gave exit code $code"
grep -q "byte offset" "$work/err.txt" || fail "no offset in: $(cat "$work/err.txt")"

set +e
"$lyrpack" pack "$sample/project.json" -o "$work/x.exe" >/dev/null 2>&1; code=$?
set -e
[ "$code" -eq 2 ] || fail "missing --runtime gave exit code $code"
echo "lyrpack_cli: ok"
