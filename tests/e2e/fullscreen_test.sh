#!/usr/bin/env bash
# Fullscreen with a window manager (openbox) and with none at all: F11 and Alt+Enter switch between
# the window and the whole screen, after any number of switches the picture is whole and centred
# at a whole-number scale, a burst of switches never keeps the game from answering a signal within
# 0.2 s, and neither key reaches the game.
source "$(dirname "$0")/lib.sh"
game=${1:?usage: fullscreen_test.sh path/to/zelbarrovantine}

# Presses F11 $1 times in quick succession: 8 ms a press, more than the 2 ms within which SDL takes
# a release and the next press of a key for auto-repeat (which rightly switches once).
burst() {
  local keys=()
  for ((i = 0; i < $1; i++)); do keys+=(F11); done
  xdotool key --delay 8 "${keys[@]}"
}

# Sends SIGTERM and fails unless the game answers within $1 ms: its window is gone (the rest of
# its end, under the sanitizers a leak check, may take longer) and it ends with 0.
expect_prompt_end() {
  local started elapsed
  started=$(date +%s%N)
  kill -TERM "$GAME_PID"
  until window_gone; do
    elapsed=$((($(date +%s%N) - started) / 1000000))
    [ "$elapsed" -le "$1" ] || fail "$setting: the game did not answer SIGTERM within $1 ms"
    sleep 0.005
  done
  wait_exit 5
  expect_code 0
}

for setting in "no window manager" "openbox"; do
  start_xvfb
  [ "$setting" = openbox ] && start_wm

  start_game "$game"
  wait_window
  wait_title
  [ "$(window_size)" = "1280x960" ] || fail "$setting: the window opened at $(window_size), expected 1280x960"
  expect_picture "$setting, opened"

  press F11
  wait_size 1600x1200 3 || fail "$setting: F11 did not make the window fullscreen ($(window_size))"
  # Twice 640 x 480 fits the 1600 x 1200 screen: the picture stays at scale 2, centred in black bars.
  sleep 0.2
  expect_picture "$setting, fullscreen"
  press alt+Return
  wait_size 1280x960 3 || fail "$setting: Alt+Enter did not bring the window back ($(window_size))"
  sleep 0.2
  expect_picture "$setting, back in the window"
  press alt+Return
  wait_size 1600x1200 3 || fail "$setting: Alt+Enter did not make the window fullscreen ($(window_size))"
  press F11
  wait_size 1280x960 3 || fail "$setting: F11 did not bring the window back ($(window_size))"

  # Bursts of switches: each odd one goes between the window and the whole screen.
  fullscreen=0
  for count in 7 12 31 30 1; do
    burst "$count"
    fullscreen=$(((fullscreen + count) % 2))
    if [ "$fullscreen" -eq 1 ]; then want=1600x1200; else want=1280x960; fi
    wait_size "$want" 5 || fail "$setting: $count switches left the window at $(window_size), expected $want"
    sleep 0.3
    expect_picture "$setting, after $count switches"
  done

  # None of these keys ended the title wait: the title is still there, and a key still starts play.
  wait_pixel 10 10 0000AA 1 || fail "$setting: a fullscreen key reached the game"
  press w
  wait_pixel 100 0 FFFFFF 5 || fail "$setting: the round did not start"
  burst 20
  expect_prompt_end 200
  expect_no_output
  stop_xvfb
done
echo "PASS"
