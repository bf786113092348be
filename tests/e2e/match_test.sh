#!/usr/bin/env bash
# A round as the players meet it in the real window: the title with its bags, the arena and the
# cash board after a key, the numbers from the first payout, and the crash panels when nobody steers.
source "$(dirname "$0")/lib.sh"
game=${1:?usage: match_test.sh path/to/zelbarrovantine}
start_xvfb

start_game "$game"
wait_window
wait_title
# The title: blue background, the grey panel, each bag's tan body over its black shadow.
wait_pixel 10 10 0000AA 2 || fail "the title's background is not blue"
wait_pixel 160 190 AAAAAA 1 || fail "the title panel is not light grey"
wait_pixel 112 130 CAA279 1 || fail "the resting bag's body is not (50, 40, 30)"
wait_pixel 502 121 CAA279 1 || fail "the raised bag's body is not (50, 40, 30)"
wait_pixel 125 146 000000 1 || fail "the resting bag's shadow is not black"

# The rest of a round, from the key that ends the title to the next round. The real game places
# its money bag at random, and a bag in a rider's way changes the round (an early bag panel, a
# wall top hidden under the bag), so a round that goes otherwise is played again with a fresh
# start, a few times; a fault shows in every attempt. Prints what went otherwise and returns 1.
play_round() {
  press space
  pressed=$(date +%s%N)
  since_key() { echo $(( ($(date +%s%N) - pressed) / 1000000 )); }
  wait_pixel 0 0 FFFFFF 3 || fail "the arena's outline is not shown"
  wait_pixel 5 150 494949 1 || fail "the background is not dark grey"
  wait_pixel 500 430 AAAAAA 1 || fail "the cash board's panel is not shown"
  wait_pixel 100 300 FFFFFF 1 || fail "the cash board's outline is not white"
  region_has 120 320 270 337 FFFFFF || fail "Red's label is not on the board"

  # From the 20th tick (0.3 s) on both numbers stand in the box.
  until region_has 280 320 330 337 FFFFFF && region_has 280 350 330 367 FFFFFF; do
    [ "$(since_key)" -lt 3000 ] || fail "the cash is not shown after the first payout"
    sleep 0.05
  done

  # Nobody steers: both riders reach the far wall in the 149th tick, 149 pauses of 15 ms after
  # the key, and not before.
  local early
  early=$(screenshot_pixel 200 180)
  if [ "$(since_key)" -lt 2100 ] && [ "$early" = "0000AA" ]; then
    echo "a panel came before the riders reached the wall ($(since_key) ms after the key)"
    return 1
  fi
  if ! wait_pixel 200 180 0000AA 3 2>/dev/null; then
    echo "no panel after the riders reached the far wall"
    return 1
  fi
  # A crash panel, not the wider money-bag panel.
  if [ "$(screenshot_pixel 350 150)" = "0000AA" ]; then
    echo "the first panel is a money-bag panel"
    return 1
  fi
  # Red's panel, then Green's, each waits for its own key; then a fresh round begins.
  sleep 0.2
  [ "$(screenshot_pixel 200 180)" = "0000AA" ] || fail "the crash panel did not wait for a key"
  press space
  sleep 0.2
  if [ "$(screenshot_pixel 200 180)" != "0000AA" ]; then
    echo "only one rider crashed"
    return 1
  fi
  press space
  wait_pixel 200 180 494949 2 || fail "the next round did not start on a fresh arena"
}

for attempt in 1 2 3 4 5 6; do
  if outcome=$(play_round); then
    press alt+q
    wait_exit 5
    expect_code 0
    expect_no_output
    echo "PASS"
    exit 0
  fi
  echo "attempt $attempt: $outcome; again" >&2
  kill -KILL "$GAME_PID" 2>/dev/null || true
  wait "$GAME_PID" 2>/dev/null || true
  start_game "$game"
  wait_window
  wait_title
done
fail "every attempt went otherwise; the last: $outcome"
