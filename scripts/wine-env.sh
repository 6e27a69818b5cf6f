# Sourced by the scripts that run Windows programs here.
#   start_wine <prefix>  starts a private Xvfb on a free display, exports
#                        DISPLAY and the Wine settings, and boots the prefix
#                        on its first use
#   stop_wine            ends that Xvfb and the Wine server of the prefix
WINE64=/usr/lib/wine/wine64

start_wine() {
    export WINEPREFIX="$1"
    export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    n=90
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    LYR_XVFB_PID=$!
    export DISPLAY=":$n"
    i=0
    while [ ! -e "/tmp/.X11-unix/X$n" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
    [ -f "$WINEPREFIX/system.reg" ] || "$WINE64" wineboot -i >/dev/null 2>&1 || true
}

stop_wine() {
    [ -n "${WINEPREFIX:-}" ] && /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
    [ -n "${LYR_XVFB_PID:-}" ] && kill "$LYR_XVFB_PID" 2>/dev/null || true
}
