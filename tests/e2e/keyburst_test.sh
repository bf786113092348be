#!/usr/bin/env bash
# Keys sent within a millisecond of each other (synthetic input, a macro keyboard, a remote
# desktop): SDL takes a modifier's release followed at once by its next press for auto-repeat and
# drops the release, yet the modifiers count as the X server holds them. Twenty bursts each of
# Alt+W Q Alt+W, Ctrl+W Pause Ctrl+W and Alt+W Return Alt+W during play: no quit, no break, no
# fullscreen; and in the desktop host's keyboard queue exactly the characters of the keys sent
# (the Pause without Ctrl pausing, and the key after it only resuming).
source "$(dirname "$0")/lib.sh"
game=${1:?usage: keyburst_test.sh path/to/zelbarrovantine path/to/host_probe}
probe=${2:?usage: keyburst_test.sh path/to/zelbarrovantine path/to/host_probe}
start_xvfb

# Twenty bursts of the keys given, each sent with no delay at all, 50 ms apart.
bursts() {
  for _ in $(seq 20); do
    xdotool key --delay 0 "$@"
    sleep 0.05
  done
}

for keys in "alt+w q alt+w" "ctrl+w Pause ctrl+w" "alt+w Return alt+w"; do
  start_game "$game"
  wait_window
  wait_title
  size=$(window_size)
  press space
  wait_pixel 100 0 FFFFFF 5 || fail "the round did not start"
  # shellcheck disable=SC2086
  bursts $keys
  sleep 0.3
  kill -0 "$GAME_PID" 2>/dev/null || { wait_exit 1; fail "bursts of $keys ended the game with $GAME_CODE"; }
  [ "$(window_size)" = "$size" ] || fail "bursts of $keys switched to fullscreen ($(window_size))"
  kill -TERM "$GAME_PID"
  wait_exit 5
  expect_code 0
  expect_no_output
done

# The same bursts into the host alone, which prints each character it takes, tick by tick as the
# game takes them: Alt+W is 0 and 17, Q 113, Ctrl+W 23, Return 13; Pause without Ctrl pauses, and
# the Ctrl+W after it only resumes.
start_game "$probe" keys
wait_window
bursts alt+w q alt+w
bursts ctrl+w Pause ctrl+w
bursts alt+w Return alt+w
sleep 0.3
kill -0 "$GAME_PID" 2>/dev/null ||
  { wait_exit 1; fail "the bursts ended the host with $GAME_CODE after $(tr '\n' ' ' <"$GAME_OUT" | head -c 300)"; }
kill -TERM "$GAME_PID"
wait_exit 5
expect_code 0
expected=$(for _ in $(seq 20); do printf '0\n17\n113\n0\n17\n'; done
           for _ in $(seq 20); do printf '23\n'; done
           for _ in $(seq 20); do printf '0\n17\n13\n0\n17\n'; done)
[ "$(cat "$GAME_OUT")" = "$expected" ] ||
  fail "the queue held $(tr '\n' ' ' <"$GAME_OUT" | head -c 400), not the keys sent"
echo "PASS"
