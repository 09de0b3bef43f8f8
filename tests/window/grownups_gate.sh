#!/usr/bin/env bash
# Plays the menu's grown-ups' corner in the real window under a virtual X display with real
# pointer clicks, with a stand-in xdg-open first on PATH that only records the link it is given:
# the store button opens the gate, a wrong key closes it and nothing is opened; the store button
# again and the three digits the gate asks for open the store page; the same for the web site.
# Then the consent card's "yes", the shield, the notice's tick, the card's cross and the gate's
# digits change the stored answer to 0.
# Needs Xvfb, xdotool and sqlite3 (scripts/ensure-deps.sh --with-display).
# Usage: tests/window/grownups_gate.sh [path/to/truckyard] [folder for screenshots]
#        (TRUCKYARD_XDISPLAY=:N picks the display)
set -euo pipefail
exe=$(realpath "${1:-build/dev/app/truckyard}")
shots=${2:-}
source "$(dirname "$0")/virtual_display.sh"

mkdir -p "$work/bin" "$work/data"
opened="$work/opened.txt"
: >"$opened"
cat >"$work/bin/xdg-open" <<STANDIN
#!/bin/sh
printf '%s\n' "\$*" >>"$opened"
STANDIN
chmod +x "$work/bin/xdg-open"

log="$work/game.log"
PATH="$work/bin:$PATH" "$exe" --data "$work/data" --verbose >"$log" 2>&1 &
game=$!
window=$(timeout 10 xdotool search --sync --name "Truck Yard" | head -1)
sleep 1.5
read -r gw gh < <(window_size)
shot() { [[ -n "$shots" ]] && import -window root "$shots/$1.png" || true; }
# The keypad: 1 to 5 in the top row, 6 to 9 and 0 below.
key() {
    local d=$1 i
    i=$(( d == 0 ? 9 : d - 1 ))
    click $(( 560 + 200 * (i % 5) )) $(( 560 + 200 * (i / 5) )) 0.3
}
words=(zero one two three four five six seven eight nine)
# The digits of the latest question, from the game's log line.
asked() {
    local line w d
    line=$(grep "ParentalGate: opened:" "$log" | tail -1 | sed 's/.*please tap //')
    for w in ${line//,/ }; do
        for d in "${!words[@]}"; do [[ "${words[$d]}" == "$w" ]] && printf '%s ' "$d"; done
    done
    echo
}
opens() { wc -l <"$opened"; }

failed=0
check() { if [[ "$2" != "$3" ]]; then echo "grown-ups' gate: $1: '$2', expected '$3'" >&2; failed=1; fi; }

store="150 460"
web="1530 230"
shield="1770 230"
tick="960 770"
card_yes="1250 980"
card_no="1050 980"

click $tick 3.5                  # the privacy notice's tick; the buttons come out
click $store 0.6                 # the gate opens
shot gate-open
read -r d1 d2 d3 < <(asked)
wrong=0
while [[ $wrong == "$d1" ]]; do wrong=$((wrong + 1)); done
key "$wrong"                     # a wrong first key: closed, nothing opened
sleep 1
check "links after a wrong key" "$(opens)" 0
click $store 0.6
read -r d1 d2 d3 < <(asked)
key "$d1"; key "$d2"; key "$d3"
sleep 1
shot gate-passed
check "links after the store's gate" "$(opens)" 1
click $web 0.6
read -r d1 d2 d3 < <(asked)
key "$d1"; key "$d2"; key "$d3"
sleep 1
check "links after the web site's gate" "$(opens)" 2
check "the store's link" "$(sed -n 1p "$opened")" "market://details?id=com.truckyard.game"
check "the web site's link" "$(sed -n 2p "$opened")" "https://truckyard.example"

click $card_yes 0.5              # the card's first answer: no gate
click $shield 0.6                # the notice again, the card under it with its answer marked
click $tick 0.6
shot consent-again
click $card_no 0.6               # a change: the gate first
read -r d1 d2 d3 < <(asked)
key "$d1"; key "$d2"; key "$d3"
sleep 0.5
shot consent-changed
kill "$game"
wait "$game" 2>/dev/null || true
game=""
consent=$(sqlite3 "$work/data/settings.db" "select value from settings where key = 'ConsentSet'" 2>/dev/null || true)
check "the stored consent" "$consent" 0
check "links at the end" "$(opens)" 2
echo "grown-ups' gate in a ${gw}x${gh} window: links opened $(opens), consent '$consent'"
exit $failed
