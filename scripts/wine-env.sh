# Sourced by the scripts that run Windows programs here.
#   start_wine <prefix>  starts a private Xvfb on a free display, exports
#                        DISPLAY and the Wine settings, and boots the prefix
#                        on its first use
#   stop_wine            ends that Xvfb and the Wine server of the prefix
WINE64=/usr/lib/wine/wine64

start_wine() {
    export WINEPREFIX="$1"
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    # Xvfb picks a free display itself and writes its number: runs of
    # several work trees at once never race for the same one.
    displayfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
    LYR_XVFB_PID=$!
    i=0
    while [ ! -s "$displayfile" ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
    export DISPLAY=":$(tr -d '\n' <"$displayfile")"
    rm -f "$displayfile"
    [ -f "$WINEPREFIX/system.reg" ] || "$WINE64" wineboot -i >/dev/null 2>&1 || true
}

stop_wine() {
    [ -n "${WINEPREFIX:-}" ] && /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
    [ -n "${LYR_XVFB_PID:-}" ] && kill "$LYR_XVFB_PID" 2>/dev/null || true
}
