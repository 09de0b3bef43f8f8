#!/usr/bin/env bash
# Plays the menu in the real window under a virtual X display with real pointer clicks: the
# settings gear opens the options, the sound switch flips, the gear closes them again (a click
# where the switch was then reaches nothing), the gear opens them once more and the music switch
# flips; then the back key (Escape) brings up the exit box and its tick ends the game.
# Needs Xvfb, xdotool and sqlite3 (scripts/ensure-deps.sh --with-display).
# Usage: tests/window/settings_gear.sh [path/to/truckyard]   (TRUCKYARD_XDISPLAY=:N picks the display)
set -euo pipefail
exe=${1:-build/dev/app/truckyard}
source "$(dirname "$0")/virtual_display.sh"

data="$work/data"
mkdir -p "$data"
"$exe" --data "$data" --quiet >"$work/game.log" 2>&1 &
game=$!
window=$(timeout 10 xdotool search --sync --name "Truck Yard" | head -1)
sleep 1.5
read -r gw gh < <(window_size)
gear="150 230"
sound_switch="390 230"
music_switch="610 230"
click 960 770 0.5          # the privacy notice's tick
click $gear 0.8            # closed: opens
click $sound_switch 0.3    # sound off
click $gear 0.8            # open: closes
click $sound_switch 0.3    # nothing there now
click $gear 0.8            # closed again: opens
click $music_switch 0.3    # music off
xdotool key --window "$window" Escape
sleep 0.5
click 770 540 0            # the exit box's tick
ended=0
for _ in $(seq 30); do
    kill -0 "$game" 2>/dev/null || { ended=1; break; }
    sleep 0.1
done
[[ $ended == 1 ]] || kill "$game"
wait "$game" 2>/dev/null || true
game=""
value() { sqlite3 "$data/settings.db" "select value from settings where key = '$1'" 2>/dev/null || true; }
sound=$(value SoundStatusIsOff)
music=$(value BGSoundStatusIsOff)
echo "settings gear in a ${gw}x${gh} window: sound off '$sound', music off '$music', game ended: $ended"
[[ "$sound" == "1" && "$music" == "1" && $ended == 1 ]]
