#!/bin/sh
# A projector whose packed extension cannot be written into its workspace
# ends start-up with -1 and leaves its temporary folder empty. The write is
# made to fail by a file size limit (ulimit -f) below the extension's size,
# inherited by the projector through Wine; with SIGXFSZ ignored the write
# fails with an error instead of killing the process. The same projector
# under no limit and under a limit above the size starts and ends with 0,
# so the limit is what tells the cases apart.
#   extension_write_e2e.sh <lyrpack.exe> <runtime.exe> <player control> <work folder> <wine-run.sh>
set -eu
lyrpack=$1 runtime=$2 control=$3 work=$4 winerun=$5
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$work" && mkdir -p "$work" && cd "$work"
cp "$control" flash.ocx

# 8 MB: larger than the small limit, far smaller than the large one (the
# limit counts 512-byte blocks in POSIX shells; 8192 blocks are 4 MB). The
# headers of a 64-bit DLL, as lyrpack wants them, then zeros: it does not load.
{ printf 'MZ'; head -c 58 /dev/zero; printf '\100\000\000\000PE\000\000\144\206'
  head -c 16 /dev/zero; printf '\000\040'; head -c 8000000 /dev/zero; } >extension.lyd
printf '{"title": "Extension", "extensionModules": ["extension.lyd"]}\n' >project.json
"$winerun" "$lyrpack" pack "Z:$work/project.json" --runtime "Z:$runtime" -o "Z:$work/app.exe" \
    >pack.txt 2>&1 || fail "packing: $(cat pack.txt)"

for case in "none 0" "65536 0" "8192 255"; do
    set -- $case
    limit=$1 expected=$2
    temp="$work/temp-$limit"
    mkdir -p "$temp"
    set +e
    (
        trap '' XFSZ
        [ "$limit" = none ] || ulimit -f "$limit"
        TEMP="Z:$temp" TMP="Z:$temp" exec "$winerun" "Z:$work/app.exe"
    ) >/dev/null 2>&1
    code=$?
    set -e
    [ "$code" -eq "$expected" ] || fail "file size limit $limit: exit code $code, expected $expected"
    left=$(ls -A "$temp")
    [ -z "$left" ] || fail "file size limit $limit: left in the temporary folder: $left"
done
echo "extension_write_e2e: ok"
