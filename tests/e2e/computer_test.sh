#!/usr/bin/env bash
# The computer rider in the real window: a wrong --computer value is refused with one line and
# exit code 2; with --computer red a person still ends the title and every panel; with
# --computer both the title and each panel end by themselves after two seconds and the rounds
# play on with nobody at the keyboard, until Alt+Q.
source "$(dirname "$0")/lib.sh"
game=${1:?usage: computer_test.sh path/to/zelbarrovantine}

# Wrong values: one line on standard error, nothing on standard output, exit code 2.
for args in "--computer blue" "--computer"; do
  set +e
  # shellcheck disable=SC2086
  "$game" $args </dev/null >"$E2E_TMP/out" 2>"$E2E_TMP/err"
  code=$?
  set -e
  [ "$code" -eq 2 ] || fail "'$args' ended with $code, expected 2"
  [ ! -s "$E2E_TMP/out" ] || fail "'$args' wrote to standard output"
  [ "$(wc -l <"$E2E_TMP/err")" -eq 1 ] || fail "'$args' wrote $(wc -l <"$E2E_TMP/err") lines to standard error"
done
grep -q "blue" <("$game" --computer blue 2>&1 || true) || fail "the error does not name the wrong value"

start_xvfb
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# (110, 105) lies in the arena left of anywhere the bag can be: only a panel makes it blue.
panel_shown() { [ "$(screenshot_pixel 110 105)" = "0000AA" ]; }
# Waits at most $1 ms for the panel to go; false if it is still there.
panel_goes_within() {
  local deadline=$(($(now_ms) + $1))
  while panel_shown; do
    [ "$(now_ms)" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}
# Alt+Q ends the match during a round; at a panel it ends only that panel, as any key does, and a
# round can end by itself before the keys land (a busy machine, a rider nobody steers). So it is
# pressed again, once a second and five times at most, until the game has ended.
quit_match() {
  press_until_gone alt+q
  wait_exit 5
  expect_code 0
}

# One rider: the title waits for a person; Green, whom nobody steers, ends the round sooner or
# later, and its panel waits for a person too.
start_game "$game" --computer red
wait_window
caption=$(window_caption)
[ "$caption" = "Zelbarrovantine — Red: computer · Green: W A D X · Alt+Q quits" ] ||
  fail "with --computer red the caption is '$caption'"
wait_title
sleep 3
[ "$(screenshot_pixel 10 10)" = "0000AA" ] || fail "with one computer rider the title did not wait"
press space
wait_pixel 5 150 494949 3 || fail "the round did not start"
wait_pixel 110 105 0000AA 30 || fail "no panel within 30 s"
sleep 3
panel_shown || fail "with one computer rider a panel did not wait for a person"
# A key for each panel (there are two when both riders' flags ended the round, the second in the
# first one's place, so a panel still there 2 s after its key is the second).
for _ in 1 2 3; do
  press space
  panel_goes_within 2000 && break
done
panel_shown && fail "the panels did not end with a key each"
quit_match
expect_no_output

# Both riders: nobody touches the keyboard.
start_game "$game" --computer both
wait_window
wait_title
shown=$(now_ms)
wait_pixel 5 150 494949 6 || fail "the title did not end by itself"
title_ms=$(($(now_ms) - shown))
# Measured from when the title is seen, a little after its wait began.
[ "$title_ms" -ge 1200 ] || fail "the title ended after only $title_ms ms"
wait_pixel 110 105 0000AA 60 || fail "no round ended within 60 s"
seen=$(now_ms)
while panel_shown; do
  [ $(($(now_ms) - seen)) -lt 8000 ] || fail "the panels did not end by themselves"
  sleep 0.05
done
panel_ms=$(($(now_ms) - seen))
# One panel, or two when both riders' flags ended the round.
[ "$panel_ms" -ge 1500 ] || fail "the panel ended after only $panel_ms ms"
kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended after one round"
wait_pixel 5 150 494949 2 || fail "no next round"
quit_match
expect_no_output
echo "PASS (title $title_ms ms, panel $panel_ms ms)"
