#!/usr/bin/env bash
# Fullscreen under a real window manager: F11 and Alt+Enter switch between the window and the
# whole screen, the picture stays whole and centred, and neither key reaches the game.
source "$(dirname "$0")/lib.sh"
game=${1:?usage: fullscreen_test.sh path/to/zelbarrovantine}
start_xvfb
start_wm

start_game "$game"
wait_window
wait_title
[ "$(window_size)" = "1280x960" ] || fail "the window opened at $(window_size), expected 1280x960"

press F11
wait_size 1600x1200 3 || fail "F11 did not make the window fullscreen ($(window_size))"
# Twice 640 x 480 fits the 1600 x 1200 screen: the picture stays at scale 2, centred in black bars.
wait_pixel 10 10 0000AA 2 || fail "the title is not shown whole in fullscreen"
wait_pixel 639 479 0000AA 1 || fail "the title's far corner is not shown in fullscreen"
press alt+Return
wait_size 1280x960 3 || fail "Alt+Enter did not bring the window back ($(window_size))"
press alt+Return
wait_size 1600x1200 3 || fail "Alt+Enter did not make the window fullscreen ($(window_size))"
press F11
wait_size 1280x960 3 || fail "F11 did not bring the window back ($(window_size))"

# None of these keys ended the title wait: the title is still there, and a key still starts play.
wait_pixel 10 10 0000AA 1 || fail "a fullscreen key reached the game"
press w
wait_pixel 100 0 FFFFFF 5 || fail "the round did not start"
press alt+q
wait_exit 5
expect_code 0
expect_no_output
echo "PASS"
