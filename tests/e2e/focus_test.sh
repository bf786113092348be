#!/usr/bin/env bash
# Losing the window's focus leaves no key held: Alt pressed in the game's window and released
# elsewhere (as with a window manager's Alt+Tab) must not turn a later Q into Alt+Q; nor does Alt
# pressed in another window and still held when the focus comes back. Alt held down in the window
# itself does make Alt+Q. Seen in the characters the desktop host's keyboard queue gives (Q is 113,
# Alt+Q 0 and 16), and in the game at its title, where a Q starts the round and Alt+Q ends the
# match at the round's first tick.
source "$(dirname "$0")/lib.sh"
game=${1:?usage: focus_test.sh path/to/zelbarrovantine path/to/host_probe}
probe=${2:?usage: focus_test.sh path/to/zelbarrovantine path/to/host_probe}
start_xvfb

python3 "$E2E_DIR/xhelper.py" decoy 0 >"$E2E_TMP/decoy" &
decoy_pid=$!
trap 'kill "$decoy_pid" 2>/dev/null || true; cleanup' EXIT
until [ -s "$E2E_TMP/decoy" ]; do sleep 0.02; done
decoy=$(head -n 1 "$E2E_TMP/decoy")

# The three ways, each ending in a Q; the command given ($@) waits for what that Q does, while
# an Alt still held is held.
alt_let_go_elsewhere() {
  xdotool keydown alt
  xdotool windowfocus --sync "$decoy"
  xdotool keyup alt
  xdotool windowfocus --sync "$GAME_WINDOW"
  xdotool key q
  "$@"
}
alt_held_from_elsewhere() {
  xdotool windowfocus --sync "$decoy"
  xdotool keydown alt
  xdotool windowfocus --sync "$GAME_WINDOW"
  xdotool key q
  "$@"
  xdotool keyup alt
}
alt_held_here() {
  xdotool keydown alt
  xdotool key q
  "$@"
  xdotool keyup alt
}

# Waits at most 5 s for the host to have given the characters $1 (space-separated), all it gave.
wait_queue() {
  local deadline=$((SECONDS + 5)) got=""
  until got=$(tr '\n' ' ' <"$GAME_OUT") && [ "$got" = "$1 " ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$2: the queue gave '$got', expected '$1'"
    sleep 0.02
  done
}

start_game "$probe" keys
wait_window
alt_let_go_elsewhere wait_queue "113" "Alt let go in another window"
alt_held_from_elsewhere wait_queue "113 113" "Alt held from another window"
alt_held_here wait_queue "113 113 0 16" "Alt held in the window"
kill -TERM "$GAME_PID"
wait_exit 5
expect_code 0

# Red's trail 20 ticks on (light red under its head), or a panel when a money bag taken that
# early has ended the round: a game that took the Q as Alt+Q ends at the first tick with neither.
round_goes_on() {
  local deadline=$((SECONDS + 5))
  until [ "$(screenshot_pixel 330 133)" = FF5555 ] || [ "$(screenshot_pixel 110 105)" = 0000AA ]; do
    kill -0 "$GAME_PID" 2>/dev/null || fail "$1: the game ended: the Q was taken as Alt+Q"
    [ "$SECONDS" -lt "$deadline" ] || fail "$1: the round did not go on"
    sleep 0.02
  done
}
for way in alt_let_go_elsewhere alt_held_from_elsewhere; do
  start_game "$game"
  wait_window
  wait_title
  "$way" round_goes_on "$way"
  kill -0 "$GAME_PID" 2>/dev/null || fail "$way: the game ended"
  kill -TERM "$GAME_PID"
  wait_exit 5
  expect_code 0
done
start_game "$game"
wait_window
wait_title
alt_held_here wait_exit 5
expect_code 0
expect_no_output
echo "PASS"
