#!/usr/bin/env bash
# The Pause key and --mute in the real window. Pause (without Ctrl) freezes a round where it is:
# after 2 s nothing has moved and the caption says so; the next key (Green's D here) only
# resumes: the round goes on from the same tick, Green riding on as before rather than turning
# right. At the title the key that resumes does not start the round. Ctrl+Pause during a pause is
# Ctrl-Break (exit code 255). --mute opens no audio device: SDL's disk driver writes no file, as
# it does without the option.
source "$(dirname "$0")/lib.sh"
game=${1:?usage: pause_test.sh path/to/zelbarrovantine}
start_xvfb

# Both riders ride up from (350, 150) and (300, 150), a pixel up and left each tick, and the white
# heads they leave make a diagonal line as long as the ticks played.
ticks_of() { python3 "$E2E_DIR/xhelper.py" run "$GAME_WINDOW" "$1" 149 -1 -1 FFFFFF; }
start_round() {
  start_game "$game"
  wait_window
  wait_title
  press space
  wait_pixel 100 0 FFFFFF 5 || fail "the round did not start"
}

start_round
press Pause
sleep 0.2
red=$(ticks_of 349)
green=$(ticks_of 299)
[ "$red" -gt 0 ] && [ "$red" -lt 120 ] || fail "the pause came at tick $red, too late to see it out"
[ "$red" -eq "$green" ] || fail "Red's trail shows $red ticks, Green's $green"
window_caption | grep -q 'Paused' || fail "the caption does not say paused: $(window_caption)"
sleep 2
[ "$(ticks_of 349)" -eq "$red" ] && [ "$(ticks_of 299)" -eq "$green" ] ||
  fail "during the pause the riders went on from tick $red to $(ticks_of 349)"
press d
sleep 0.5
now_red=$(ticks_of 349)
now_green=$(ticks_of 299)
# (Each look is a picture of its own, a few ticks apart.)
[ "$now_red" -gt $((red + 10)) ] || fail "after the pause Red's trail is $now_red ticks long (was $red)"
[ "$now_green" -gt $((green + 10)) ] ||
  fail "the D that resumed reached the game: Green turned after $now_green ticks (paused at $green)"
window_caption | grep -q 'Paused' && fail "the caption still says paused"
kill -TERM "$GAME_PID"
wait_exit 5
expect_code 0
expect_no_output

# At the title: the resuming key is nobody's, the next one starts the round.
start_game "$game"
wait_window
wait_title
press Pause
sleep 0.2
press space
sleep 0.5
[ "$(screenshot_pixel 10 10)" = "0000AA" ] || fail "the key that ended the pause started the round"
press space
wait_pixel 100 0 FFFFFF 5 || fail "the round did not start after the pause"
press alt+q
wait_exit 5
expect_code 0

# Ctrl+Pause while paused: Ctrl-Break.
start_round
press Pause
sleep 0.2
press ctrl+Pause
wait_exit 5
expect_code 255

# --mute: no audio device opened.
for mute in "" --mute; do
  audio="$E2E_TMP/audio-${mute:-sound}.raw"
  start_game env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio" "$game" $mute
  wait_window
  wait_title
  press alt+q
  wait_exit 5
  expect_code 0
  if [ -n "$mute" ]; then
    [ ! -e "$audio" ] || fail "with --mute the game opened its audio device"
  else
    [ -e "$audio" ] || fail "without --mute the game opened no audio device: the check proves nothing"
  fi
done
echo "PASS"
