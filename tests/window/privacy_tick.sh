#!/usr/bin/env bash
# Plays in the real window under a virtual X display with real pointer clicks: on a first run,
# the privacy notice's tick is clicked where it shows, in a 1280 x 720, a 1920 x 1080 and a 5:4
# window (the last two reached by resizing the window), and the game must have taken the click.
# Needs Xvfb, xdotool and sqlite3 (scripts/ensure-deps.sh --with-display).
# Usage: tests/window/privacy_tick.sh [path/to/truckyard]   (TRUCKYARD_XDISPLAY=:N picks the display)
set -euo pipefail
exe=${1:-build/dev/app/truckyard}
source "$(dirname "$0")/virtual_display.sh"

# The tick's centre in the 1920 x 1080 picture, counted from the top left.
tick_x=960
tick_y=770

failed=0
for size in 1280x720 1920x1080 1000x800; do
    w=${size%x*}
    h=${size#*x}
    data="$work/data-$size"
    mkdir -p "$data"
    "$exe" --data "$data" --quiet >"$work/game-$size.log" 2>&1 &
    game=$!
    window=$(timeout 10 xdotool search --sync --name "Truck Yard" | head -1)
    xdotool windowsize --sync "$window" "$w" "$h" 2>/dev/null || xdotool windowsize "$window" "$w" "$h"
    sleep 1.5  # the menu settles and the notice shows
    read -r gw gh < <(window_size)
    read -r x y < <(window_point "$tick_x" "$tick_y")  # where the tick shows in the window
    xdotool mousemove --window "$window" "$x" "$y" click 1
    sleep 0.5
    kill "$game"
    wait "$game" 2>/dev/null || true
    game=""
    taken=$(sqlite3 "$data/settings.db" "select value from settings where key = 'PrivacyPanelShownOnce'" 2>/dev/null || true)
    if [[ "$gw" != "$w" || "$gh" != "$h" ]]; then
        echo "privacy tick: the window is ${gw}x${gh}, not $size" >&2
        failed=1
    elif [[ "$taken" == "1" ]]; then
        echo "privacy tick at $size: clicked at $x,$y, taken"
    else
        echo "privacy tick at $size: clicked at $x,$y, not taken" >&2
        failed=1
    fi
done
exit $failed
