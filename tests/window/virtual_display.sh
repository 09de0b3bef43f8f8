# Sourced by the window checks: a scratch folder in $work, a virtual X display of 2000 x 1300
# exported as DISPLAY (TRUCKYARD_XDISPLAY=:N picks the display, otherwise Xvfb picks a free one),
# and a cleanup on exit that stops the game started as $game, the display and removes $work.
work=$(mktemp -d)
xvfb=""
game=""
cleanup() {
    [[ -n "$game" ]] && kill "$game" 2>/dev/null && wait "$game" 2>/dev/null
    [[ -n "$xvfb" ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

if [[ -n "${TRUCKYARD_XDISPLAY:-}" ]]; then
    display=$TRUCKYARD_XDISPLAY
    Xvfb "$display" -screen 0 2000x1300x24 -nolisten tcp 2>"$work/xvfb.log" &
    xvfb=$!
else
    Xvfb -displayfd 3 -screen 0 2000x1300x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
    xvfb=$!
    for _ in $(seq 50); do [[ -s "$work/display" ]] && break; sleep 0.1; done
    display=:$(cat "$work/display")
fi
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
