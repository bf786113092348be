#!/usr/bin/env bash
# The real game in a real X server: its window, what it shows through the palette, and Alt+Q.
source "$(dirname "$0")/lib.sh"
game=${1:?usage: window_test.sh path/to/zelbarrovantine}
start_xvfb

# The window opens titled, at twice 640 x 480 on this 1600 x 1200 screen, and shows the title.
# Its caption says the keys.
start_game "$game"
wait_window
caption=$(window_caption)
[ "$caption" = "Zelbarrovantine — Red: arrow keys · Green: W A D X · Alt+Q quits" ] ||
  fail "the caption is '$caption'"
geometry=$(xdotool getwindowgeometry "$GAME_WINDOW" | grep Geometry | awk '{print $2}')
[ "$geometry" = "1280x960" ] || fail "window is $geometry, expected 1280x960"
wait_title

# Alt+Q at the title ends the program after the first tick: no round outcome, code 0, no output.
press alt+q
wait_exit 5
expect_code 0
expect_no_output
window_gone || fail "the window is still there"

# Any other key starts the round: the arena shows in its colours on the dark grey background.
start_game "$game"
wait_window
wait_title
press w
wait_pixel 100 0 FFFFFF 5 || fail "the far wall's white top is not shown"
wait_pixel 100 5 966D00 1 || fail "the far wall's face is not in DAC register 20 (37, 27, 0)"
wait_pixel 600 300 494949 1 || fail "the background is not DAC register 0 (18, 18, 18)"
press alt+q
wait_exit 5
expect_code 0
expect_no_output

# With a terminal as standard output, a normal end clears it and puts the cursor top left.
if command -v script >/dev/null; then
  typescript="$E2E_TMP/typescript"
  GAME_OUT="$E2E_TMP/stdout" GAME_ERR="$E2E_TMP/stderr"
  script -q -e -c "$(printf '%q' "$game")" /dev/null </dev/null >"$typescript" 2>"$GAME_ERR" &
  GAME_PID=$!
  wait_window
  wait_title
  press alt+q
  wait_exit 5
  expect_code 0
  written=$(od -An -c "$typescript" | tr -s ' ' | sed 's/^ //')
  [ "$written" = '033 [ 2 J 033 [ H' ] || fail "on a terminal the game wrote: $written"
fi
echo "PASS"
