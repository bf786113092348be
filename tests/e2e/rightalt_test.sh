#!/usr/bin/env bash
# Right Alt is Alt, as on the PC keyboard, also on a layout that makes it AltGr (German, where the
# X server holds Mod5 for it, not Mod1): on the US and the German layout, right Alt + Enter
# switches to fullscreen and right Alt + Q ends the match, and so do the same with left Alt. The
# keys go in by their X key codes, as the keyboard sends them (xdotool would pick keys by the
# symbols the layout gives them). Also when the layout changes while the game runs. All of it at
# the title, which waits for a key: Alt+Q there is the first round's first command and ends the
# match at its first tick, where a round already running could have ended by itself first and
# left the Alt+Q to a panel, which it only ends.
source "$(dirname "$0")/lib.sh"
game=${1:?usage: rightalt_test.sh path/to/zelbarrovantine}
command -v setxkbmap >/dev/null || fail "setxkbmap is not installed (package x11-xkb-utils)"

# X key codes of the keys by position (evdev): left Alt, right Alt, Q, Return.
LEFT_ALT=64 RIGHT_ALT=108 KEY_Q=24 KEY_RETURN=36

keycodes() { python3 "$E2E_DIR/xhelper.py" keycodes 0 "$@"; }

for layout in us de; do
  start_xvfb
  setxkbmap -display "$DISPLAY" "$layout" || fail "setxkbmap $layout failed"
  for alt in $RIGHT_ALT $LEFT_ALT; do
    what="layout $layout, Alt key code $alt"
    start_game "$game"
    wait_window
    wait_title
    keycodes +$alt +$KEY_RETURN -$KEY_RETURN -$alt
    wait_size 1600x1200 3 || fail "$what: Alt+Enter did not switch to fullscreen ($(window_size))"
    keycodes +$alt +$KEY_Q -$KEY_Q -$alt
    wait_exit 5
    expect_code 0
    expect_no_output
  done
  stop_xvfb
done

# The layout changed while the game runs: right Alt becomes AltGr, and is still Alt.
start_xvfb
setxkbmap -display "$DISPLAY" us || fail "setxkbmap us failed"
start_game "$game"
wait_window
wait_title
setxkbmap -display "$DISPLAY" de || fail "setxkbmap de failed"
sleep 0.3
keycodes +$RIGHT_ALT +$KEY_Q -$KEY_Q -$RIGHT_ALT
wait_exit 5
expect_code 0
echo "PASS"
