#!/bin/sh
# lyrpack as a program: packs a small project into a projector, inspects and
# extracts it, and checks the exit codes of a damaged payload and bad usage.
#   lyrpack_cli.sh <lyrpack> <work folder>
set -eu
lyrpack=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

# The headers of a 64-bit Windows program (MZ, the PE signature at 0x40,
# machine 0x8664), which is all lyrpack reads of a runtime it does not dress.
{ printf 'MZ'; head -c 58 /dev/zero; printf '\100\000\000\000PE\000\000\144\206'; head -c 400 /dev/zero; } >"$work/runtime.bin"
"$lyrpack" swf --version 8 --width 64 --height 48 --fps 30 --frames 2 --background 0x00302010 -o "$work/movie.swf" >/dev/null
printf 'A library file.\n' >"$work/readme.txt"
cat >"$work/project.json" <<'JSON'
{"title": "lyr cli", "forms": [{"name": "main", "movie": "movie.swf"}],
 "library": {"readme.txt": "readme.txt"}}
JSON
"$lyrpack" pack "$work/project.json" --runtime "$work/runtime.bin" -o "$work/projector.exe" >"$work/pack.txt"
grep -qx "wrote $work/projector.exe: 1 form, 1 library file, 0 extension modules, payload [0-9]* bytes" "$work/pack.txt" ||
    fail "no summary line: $(cat "$work/pack.txt")"
"$lyrpack" inspect "$work/projector.exe" --extract "$work/out" >"$work/inspect.json"
grep -q '"title": "lyr cli"' "$work/inspect.json" || fail "inspect does not show the title"
cmp -s "$work/movie.swf" "$work/out/forms/0/movie.swf" || fail "extracted movie differs"
cmp -s "$work/readme.txt" "$work/out/library/0_readme.txt" || fail "extracted library file differs"
[ -f "$work/out/project.json" ] || fail "no project.json extracted"

head -c 300 "$work/projector.exe" >"$work/cut.exe"
set +e
"$lyrpack" inspect "$work/cut.exe" >/dev/null 2>"$work/err.txt"; code=$?
set -e
[ "$code" -eq 1 ] || fail "damaged payload gave exit code $code"
grep -q "byte offset" "$work/err.txt" || fail "no offset in: $(cat "$work/err.txt")"

set +e
"$lyrpack" pack "$work/project.json" -o "$work/x.exe" >/dev/null 2>&1; code=$?
set -e
[ "$code" -eq 2 ] || fail "missing --runtime gave exit code $code"
echo "lyrpack_cli: ok"
