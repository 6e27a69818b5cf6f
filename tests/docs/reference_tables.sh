#!/bin/sh
# The reference cannot drift from the runtime: the tables lyrreference writes
# now must be those in docs/reference/, and the hand-written pages must
# describe exactly the commands and events the tables list.
#   reference_tables.sh <wine-run.sh> <lyrreference.exe> <docs folder> <work folder>
set -eu
run=$1 program=$2 docs=$3 work=$4
rm -rf "$work" && mkdir -p "$work"
fail=0

"$run" "$program" "Z:$work" || { echo "FAIL: lyrreference did not run" >&2; exit 1; }
for table in commands.md classes.md events.md; do
    if ! diff -u "$docs/reference/$table" "$work/$table" >"$work/$table.diff"; then
        echo "FAIL: docs/reference/$table differs from the runtime:" >&2
        cat "$work/$table.diff" >&2
        fail=1
    fi
done

# Names in the first column of table rows: "| `name` |".
rowNames() { sed -n 's/^| `\([^`]*\)` |.*/\1/p' "$1" | sort -u; }
# Event types with the item name or timer id of the example taken off.
eventTypes() { rowNames "$1" | sed 's/^\(MenuClick_\|ContextMenuClick_\|TrayMenuClick_\).*/\1/; s/^Timer[0-9]*$/Timer/' | sort -u; }

rowNames "$work/commands.md" >"$work/commands.generated"
rowNames "$docs/commands.md" >"$work/commands.described"
sed -n 's/^| [^|]* | `\([^`]*\)` |.*/\1/p' "$work/events.md" >"$work/events.raw"
sed 's/^\(MenuClick_\|ContextMenuClick_\|TrayMenuClick_\).*/\1/; s/^Timer[0-9]*$/Timer/' \
    "$work/events.raw" | sort -u >"$work/events.generated"
eventTypes "$docs/events.md" >"$work/events.described"
for kind in commands events; do
    if ! diff -u "$work/$kind.generated" "$work/$kind.described" >"$work/$kind.names.diff"; then
        echo "FAIL: docs/$kind.md does not describe exactly the $kind of the runtime" \
             "(- missing from the page, + not in the runtime):" >&2
        cat "$work/$kind.names.diff" >&2
        fail=1
    fi
done

if [ "$fail" -ne 0 ]; then
    echo "Regenerate the tables with scripts/reference-tables.sh and describe what changed." >&2
    exit 1
fi
echo "reference_tables: $(wc -l <"$work/commands.generated") commands and $(wc -l <"$work/events.generated") event types, as described"
