# Sourced by the window checks: a scratch folder in $work, a virtual X display of 2000 x 1300
# exported as DISPLAY (TRUCKYARD_XDISPLAY=:N picks the display, otherwise Xvfb picks a free one),
# a cleanup on exit that stops the game started as $game, the display and removes $work, and
# helpers (at the end) that find points of the picture in the game's window and click them.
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

# The game's window is $window once it shows. window_size prints its size now, "W H".
window_size() {
    xdotool getwindowgeometry "$window" | awk '/Geometry/ {split($2, s, "x"); print s[1], s[2]}'
}
# window_point PX PY prints where a point of the 1920 x 1080 picture (from the top left) is in a
# window of $gw x $gh, "X Y": the picture is scaled to fit the window and centred.
window_point() {
    awk -v w="$gw" -v h="$gh" -v px="$1" -v py="$2" 'BEGIN {
        s = w / 1920 < h / 1080 ? w / 1920 : h / 1080
        printf "%d %d\n", (w - 1920 * s) / 2 + px * s, (h - 1080 * s) / 2 + py * s }'
}
# click PX PY PAUSE: a real click at that point of the picture, then a pause of PAUSE seconds.
click() {
    local x y
    read -r x y < <(window_point "$1" "$2")
    xdotool mousemove --window "$window" "$x" "$y" click 1
    sleep "$3"
}
