#!/bin/sh
# printVar through a real print queue: starts CUPS with its PDF printer as
# the default printer, runs the Windows test (which prints from a packed
# projector under Wine), reads the page back with pdftotext and checks the
# lines came out in order, then stops that CUPS.
#   run.sh <wine-run.sh> <print_test.exe>
set -eu
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$1
test_exe=$2
sh "$here/setup.sh"

out="$HOME/PDF"
mkdir -p "$out"
rm -f "$out"/lyr-printvar*.pdf

/usr/sbin/cupsd -f &
cupsd_pid=$!
trap 'kill $cupsd_pid 2>/dev/null || true; wait $cupsd_pid 2>/dev/null || true' EXIT
i=0
# lpstat -r ends with 0 whether or not the scheduler runs: read its answer.
until lpstat -r 2>/dev/null | grep -qx "scheduler is running"; do
    i=$((i + 1))
    [ $i -gt 300 ] && { echo "print test: cupsd did not start"; exit 1; }
    sleep 0.1
done
lpadmin -p PDF -v cups-pdf:/ -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd -E
lpoptions -d PDF >/dev/null

"$wine_run" "$test_exe"

pdf=""
i=0
while [ -z "$pdf" ] && [ $i -lt 200 ]; do
    pdf=$(ls "$out"/lyr-printvar*.pdf 2>/dev/null | head -1 || true)
    i=$((i + 1))
    sleep 0.1
done
[ -n "$pdf" ] || { echo "print test: no PDF in $out"; lpstat -W all -o || true; exit 1; }
sleep 1 # the PDF printer writes the file before it is complete
text=$(pdftotext -layout "$pdf" -)
rm -f "$pdf"
echo "printed page:"
echo "$text" | sed 's/^/  | /'
first=$(echo "$text" | grep -n "First line" | cut -d: -f1)
second=$(echo "$text" | grep -n "Second, line" | cut -d: -f1)
fourth=$(echo "$text" | grep -n "Fourth after a gap" | cut -d: -f1)
[ -n "$first" ] && [ -n "$second" ] && [ -n "$fourth" ] || { echo "print test: lines missing"; exit 1; }
[ "$first" -lt "$second" ] && [ "$second" -lt "$fourth" ] || { echo "print test: lines out of order"; exit 1; }
[ $((fourth - second)) -ge 2 ] || { echo "print test: the empty line is missing"; exit 1; }
echo "print test: the three lines came out in order"
