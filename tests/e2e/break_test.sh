#!/usr/bin/env bash
# Ctrl-Break from the window (Ctrl+Pause) and from the terminal (SIGINT): exit code 255.
source "$(dirname "$0")/lib.sh"
game=${1:?usage: break_test.sh path/to/zelbarrovantine}
start_xvfb

# At the title the break ends the wait like a key; the first tick's key read then exits.
start_game "$game"
wait_window
wait_title
press ctrl+Pause
wait_exit 5
expect_code 255
expect_no_output

start_game "$game"
wait_window
wait_title
kill -INT "$GAME_PID"
wait_exit 5
expect_code 255
expect_no_output

# During play as well: the next tick's key read ends the program.
start_game "$game"
wait_window
wait_title
press w
wait_pixel 100 0 FFFFFF 5 || fail "the round did not start"
kill -INT "$GAME_PID"
wait_exit 5
expect_code 255
echo "PASS"
