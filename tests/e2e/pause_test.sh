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
# heads they leave make a diagonal line as long as the ticks played. A look reads, from one picture,
# Red's and Green's lines and whether the money bag spoils them: it turns up now and then at random,
# anywhere its body can lie (200..418, 0..252), hides what it covers and ends the round under the
# wide panel of a rider who caught it; such a round proves nothing and is played again (a fault
# shows in every round).
look() {
  local out
  out=$(python3 "$E2E_DIR/xhelper.py" look "$GAME_WINDOW" run 349 149 -1 -1 FFFFFF run 299 149 -1 -1 FFFFFF \
    has 200 0 418 252 CAA279 has 350 190 350 190 0000AA) || fail "cannot read the window"
  read -r RED GREEN BAG CAUGHT <<<"$out"
}
bag_seen() { [ "$BAG$CAUGHT" != "00" ]; }
start_round() {
  start_game "$game"
  wait_window
  wait_title
  press space
  wait_pixel 100 0 FFFFFF 5 || fail "the round did not start"
}
# Waits at most 5 s for the caption to say paused ($1 = yes) or not (no).
wait_caption() {
  local deadline=$((SECONDS + 5)) now
  while :; do
    now=no
    window_caption | grep -q 'Paused' && now=yes
    [ "$now" = "$1" ] && return
    [ "$SECONDS" -lt "$deadline" ] || fail "paused $1: the caption says $(window_caption)"
    sleep 0.02
  done
}

# Microseconds by the wall clock.
micros() { local now=${EPOCHREALTIME/[.,]/}; echo $((10#$now)); }

# One round paused for 2 s and resumed with Green's D; sets SPOILED to the reason when the round
# proves nothing and is to be played again.
pause_round() {
  local red green deadline resumed looked
  SPOILED=""
  start_round
  press Pause
  wait_caption yes
  sleep 0.2  # the frame of the pause on the screen
  look
  if ! bag_seen; then
    red=$RED green=$GREEN
    # (A busy machine may hold the game back until the pause is in: then the riders are at tick 0.)
    [ "$red" -lt 120 ] || fail "the pause came at tick $red, too late to see it out"
    [ "$red" -eq "$green" ] || fail "Red's trail shows $red ticks, Green's $green"
    sleep 2
    look
    [ "$RED $GREEN" = "$red $green" ] || fail "during the pause the riders went on from tick $red to $RED"
    resumed=$(micros)
    press d
    # Looks as soon as Red has gone on 10 ticks.
    deadline=$((SECONDS + 5))
    look
    while ! bag_seen && [ "$RED" -le $((red + 10)) ] && [ "$SECONDS" -lt "$deadline" ]; do
      sleep 0.02
      look
    done
    looked=$(micros)
  fi
  if bag_seen; then
    SPOILED="the money bag lay in a look"
  else
    [ "$RED" -gt $((red + 10)) ] || fail "after the pause Red's trail is $RED ticks long (was $red)"
    # A tick takes 15 ms at least: more ticks than that since the D are ticks of the pause made up.
    [ $((RED - red)) -le $(((looked - resumed) / 15000 + 1)) ] ||
      fail "the round did not go on from tick $red: $((RED - red)) ticks in $(((looked - resumed) / 1000)) ms after the D"
    # Where the trails reach the top wall (tick 139) the round ends under a panel that covers
    # Green's start; a look that late cannot tell whether Green turned.
    [ "$RED" -lt 139 ] || SPOILED="the first look after the pause came after the riders reached the wall"
  fi
  if [ -n "$SPOILED" ]; then
    kill -TERM "$GAME_PID"
    wait_exit 5
    return
  fi
  # Green's line, in the same picture, is as long as Red's unless Green turned.
  [ "$GREEN" -gt $((green + 10)) ] ||
    fail "the D that resumed reached the game: Green turned after $GREEN ticks (paused at $green)"
  window_caption | grep -q 'Paused' && fail "the caption still says paused"
  kill -TERM "$GAME_PID"
  wait_exit 5
  expect_code 0
  expect_no_output
}
for try in 1 2 3 4 5; do
  pause_round
  [ -n "$SPOILED" ] || break
  echo "round $try: $SPOILED; playing it again" >&2
done
[ -z "$SPOILED" ] || fail "no round of $try proved anything, the last: $SPOILED"

# At the title: the resuming key is nobody's, the next one starts the round.
start_game "$game"
wait_window
wait_title
press Pause
wait_caption yes
press space
wait_caption no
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
wait_caption yes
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
