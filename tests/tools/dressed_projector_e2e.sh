#!/bin/sh
# A projector dressed by the native packer (LIEF) with an icon, a version
# resource, a DPI declaration and a password, then signed after packing
# with a throw-away certificate: the signature verifies, inspect still reads
# the payload and sees the signature right behind it, a signed runtime is
# refused, and under Wine the file version API shows the strings, the
# password typed into the prompt opens the signed projector, its main form's
# class icon is the project's, and it runs its project and closes cleanly.
#   dressed_projector_e2e.sh <native lyrpack> <runtime.exe> <check.exe> <probe.dll>
#                            <work folder> <wine-run.sh> <player control>
# Exit code 77 (skipped) when the native build's lyrpack is not there.
set -eu
lyrpack=$1 runtime=$2 check=$3 probe=$4 work=$5 winerun=$6 control=$7
fail() { echo "FAIL: $*" >&2; exit 1; }
if [ ! -x "$lyrpack" ]; then
    echo "no native lyrpack at $lyrpack (build native beside this build)"
    exit 77
fi
rm -rf "$work" && mkdir -p "$work" && cd "$work"

"$winerun" "$check" write-icon "Z:$work/app.ico" || fail "cannot write the icon"
"$lyrpack" swf --version 10 --width 320 --height 240 --background 204060 -o movie.swf >/dev/null
cat >project.json <<'JSON'
{
  "title": "Dressed",
  "forms": [{"name": "main", "movie": "movie.swf", "width": 320, "height": 240,
             "visible": true}],
  "icon": "app.ico",
  "versionInfo": {"fileVersion": "3.1.4.1", "productVersion": "3.1",
                  "companyName": "Acme Café", "productName": "Dressed Projector",
                  "fileDescription": "A dressed and signed projector",
                  "legalCopyright": "(c) 2026 Acme", "originalFilename": "dressed.exe"},
  "dpiAware": "system",
  "askPassword": true, "password": "Open Sesame"
}
JSON
"$lyrpack" pack project.json --runtime "$runtime" -o dressed.exe >/dev/null

# Signing after packing, as the README shows.
openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -days 2 \
    -subj "/CN=lyr throw-away test signer" 2>/dev/null
osslsigncode sign -certs cert.pem -key key.pem -h sha256 -n "Dressed Projector" \
    -in dressed.exe -out signed.exe >sign.txt 2>&1 || fail "signing: $(cat sign.txt)"
osslsigncode verify -CAfile cert.pem -in signed.exe >verify.txt 2>&1 ||
    fail "verification: $(cat verify.txt)"
grep -q "Signature verification: ok" verify.txt || fail "no verified signature: $(cat verify.txt)"

"$lyrpack" inspect signed.exe >inspect.json || fail "inspect cannot read the signed projector"
for line in '"title": "Dressed"' '"signed": true' '"bytesBetweenPayloadAndSignature": [0-7],' \
    '"onlyAlignmentPadding": true' '"dpiAware": "system"' '"fileVersion": "3.1.4.1"' \
    '"companyName": "Acme Café"'; do
    grep -q "$line" inspect.json || fail "inspect lacks $line: $(cat inspect.json)"
done
"$lyrpack" inspect dressed.exe | grep -q '"signed": false' || fail "unsigned projector not shown so"

# A signed runtime cannot be packed: that would break its signature.
osslsigncode sign -certs cert.pem -key key.pem -h sha256 -in "$runtime" -out signed-runtime.exe \
    >/dev/null 2>&1 || fail "cannot sign the runtime"
set +e
"$lyrpack" pack project.json --runtime signed-runtime.exe -o refused.exe >/dev/null 2>refused.txt
code=$?
set -e
[ "$code" -eq 1 ] || fail "a signed runtime gave exit code $code"
grep -q "field --runtime at byte offset [0-9]*: is signed .*then sign the projector" refused.txt ||
    fail "refusal reads: $(cat refused.txt)"
[ ! -e refused.exe ] || fail "a projector was written from a signed runtime"

# The system's own view, under Wine.
"$winerun" "$check" version "Z:$work/signed.exe" | tr -d "\r" >version.txt || fail "$(cat version.txt)"
for line in "fixedFileVersion=3.1.4.1" "fixedProductVersion=3.1.0.0" "FileVersion=3.1.4.1" \
    "ProductVersion=3.1" "CompanyName=Acme Café" "ProductName=Dressed Projector" \
    "FileDescription=A dressed and signed projector" "LegalCopyright=(c) 2026 Acme" \
    "OriginalFilename=dressed.exe"; do
    grep -qx "$line" version.txt || fail "version API lacks $line: $(cat version.txt)"
done

# The player control ships beside the projector.
cp "$control" flash.ocx
LYR_PLAYER_TRANSCRIPT="Z:$work/transcript.txt" LYR_ICON_PROBE="Z:$work/probe.txt" \
    "$winerun" "$check" run "Z:$work/signed.exe" "Z:$probe" "Open Sesame" | tr -d "\r" >run.txt ||
    fail "$(cat run.txt)"
grep -qx "classIcon=32x32 d02040" run.txt || fail "class icon: $(cat run.txt)"
grep -qx "exit=0" run.txt || fail "the signed projector did not close cleanly: $(cat run.txt)"
grep -q "	movie	memory	FWS	10	320x240" transcript.txt ||
    fail "the movie did not reach the player: $(cut -c1-120 transcript.txt)"
echo "dressed_projector_e2e: ok"
