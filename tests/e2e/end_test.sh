#!/usr/bin/env bash
# Closing the window and SIGTERM end the program at once and cleanly, with exit code 0.
source "$(dirname "$0")/lib.sh"
game=${1:?usage: end_test.sh path/to/zelbarrovantine}
start_xvfb

start_game "$game"
wait_window
wait_title
close_window
wait_exit 5
expect_code 0
expect_no_output
window_gone || fail "the window is still there"

# SIGTERM during play, and at the title.
start_game "$game"
wait_window
wait_title
press w
wait_pixel 100 0 FFFFFF 5 || fail "the round did not start"
kill -TERM "$GAME_PID"
wait_exit 5
expect_code 0
expect_no_output

start_game "$game"
wait_window
kill -TERM "$GAME_PID"
wait_exit 5
expect_code 0
expect_no_output
echo "PASS"
