#!/usr/bin/env bash
# Plays the road roller's work scene in the real window under a virtual X display with real held
# clicks: after the hint, each drive button is held down (mousedown) and let go (mouseup) for
# both passes of both lanes, the second lane's forward pass let go of once on the way. Every one
# of the 40 pieces of road must have been rolled, and the game must still be running.
# Needs Xvfb and xdotool (scripts/ensure-deps.sh --with-display).
# Usage: tests/window/road_roller_hold.sh [path/to/truckyard]   (TRUCKYARD_XDISPLAY=:N picks the display)
set -euo pipefail
exe=${1:-build/dev/app/truckyard}
source "$(dirname "$0")/virtual_display.sh"

mkdir -p "$work/data"
"$exe" --data "$work/data" --verbose --scene 9RoadRollerScene >"$work/game.log" 2>&1 &
game=$!
window=$(timeout 10 xdotool search --sync --name "Truck Yard" | head -1)
read -r gw gh < <(window_size)
# Holds the pointer down at a point of the 1920 x 1080 picture (from the top left) for some
# seconds, then lets go.
hold() {
    read -r x y < <(window_point "$1" "$2")
    xdotool mousemove --window "$window" "$x" "$y" mousedown 1
    sleep "$3"
    xdotool mouseup 1
    sleep 0.3
}
forward="1700 440"
backward="220 440"
sleep 2.5                 # the intro; the hand shows the forward button at 2 s
hold $forward 3.3         # first lane, out to the forward marker
hold $backward 3.3        # and back: the lane is done before the start
hold $forward 1.2         # second lane, let go of on the way
hold $forward 2.3
hold $backward 3.3
sleep 2.5                 # 2 s after the last pass the loading screen comes
rolled=$(grep -c "TriggerEntered" "$work/game.log" || true)
alive=0
kill -0 "$game" 2>/dev/null && alive=1
echo "road roller in a ${gw}x${gh} window: $rolled of 40 pieces rolled, game running: $alive"
[[ "$rolled" == 40 && $alive == 1 ]]
