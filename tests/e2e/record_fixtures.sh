#!/usr/bin/env bash
# Records the desktop's committed replay files (tests/replay/files/desktop-*.zbr), which the other
# hosts' tests play back: the computer on both riders for a few rounds, and two people at the
# keys, in a private X server. Run it again when a change of the game makes the committed replays
# differ on purpose (node tests/web/record_fixtures.js records the browser's).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
start_xvfb
B=${1:?usage: record_fixtures.sh path/to/zelbarrovantine}
F="$(cd "$(dirname "$0")/../replay/files" && pwd)"
# The computer on both riders, ended with Alt+Q after a few rounds.
start_game $B --record $F/desktop-computer.zbr --computer both
wait_window
sleep 20
press_until_gone alt+q
wait_exit 10
echo "computer: $GAME_CODE"
# Two people: turns, crashes and panels, then Alt+Q.
start_game $B --record $F/desktop-people.zbr
wait_window
wait_title
sleep 0.5
press space
sleep 0.6; press a; sleep 0.3; press Right; sleep 0.5; press w; sleep 0.4; press Up
sleep 3; press space; sleep 0.7; press space; sleep 0.5
press d; sleep 0.2; press Left; sleep 0.8; press x; sleep 3; press space; sleep 0.6; press space; sleep 1
press alt+q
wait_exit 10
echo "people: $GAME_CODE"
