# Sourced: start_xvfb runs a private Xvfb on a free display and exports
# DISPLAY; stop_xvfb ends it together with the Wine server of the prefix.
start_xvfb() {
    n=90
    while [ -e "/tmp/.X$n-lock" ] || [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    LYR_XVFB_PID=$!
    export DISPLAY=":$n"
    i=0
    while [ ! -e "/tmp/.X11-unix/X$n" ] && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
}
stop_xvfb() {
    [ -n "${WINEPREFIX:-}" ] && WINEPREFIX="$WINEPREFIX" /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
    [ -n "${LYR_XVFB_PID:-}" ] && kill "$LYR_XVFB_PID" 2>/dev/null || true
}
