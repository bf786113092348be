#!/usr/bin/env bash
# Losing the window's focus leaves no key held: Alt pressed in the game's window and released
# elsewhere (as with a window manager's Alt+Tab) must not turn a later Q into Alt+Q; nor does Alt
# pressed in another window and still held when the focus comes back.
source "$(dirname "$0")/lib.sh"
game=${1:?usage: focus_test.sh path/to/zelbarrovantine}
start_xvfb

python3 "$E2E_DIR/xhelper.py" decoy 0 >"$E2E_TMP/decoy" &
decoy_pid=$!
trap 'kill "$decoy_pid" 2>/dev/null || true; cleanup' EXIT
until [ -s "$E2E_TMP/decoy" ]; do sleep 0.02; done
decoy=$(head -n 1 "$E2E_TMP/decoy")

start_game "$game"
wait_window
wait_title
xdotool keydown alt
xdotool windowfocus --sync "$decoy"
xdotool keyup alt
xdotool windowfocus --sync "$GAME_WINDOW"
# A plain Q ends the title wait and, being no command, lets the round run.
xdotool key q
wait_pixel 100 0 FFFFFF 5 || fail "Q did not start the round"
sleep 0.3
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended: the Q was taken as Alt+Q"
# Alt goes down while the other window has the focus and is still down when the game has it again.
xdotool windowfocus --sync "$decoy"
xdotool keydown alt
xdotool windowfocus --sync "$GAME_WINDOW"
sleep 0.1
xdotool key q
sleep 0.3
xdotool keyup alt
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended: Alt held from another window made Q Alt+Q"
# The same keys with Alt held down in the window itself do make Alt+Q and end the match.
xdotool keydown alt
xdotool key q
xdotool keyup alt
wait_exit 5
expect_code 0
echo "PASS"
