#!/usr/bin/env bash
# A screen smaller than the game's 640 x 480: the window opens at the largest size that fits the
# screen (with its frame, under a window manager), and the whole title is visible in it, scaled
# down, with its bags and its panel.
source "$(dirname "$0")/lib.sh"
game=${1:?usage: small_screen_test.sh path/to/zelbarrovantine}

for setting in "no window manager" "openbox"; do
  start_xvfb 320x240x24
  [ "$setting" = openbox ] && start_wm
  start_game "$game"
  wait_window
  wait_title
  sleep 0.2
  read -r x y w h <<<"$(python3 "$E2E_DIR/xhelper.py" origin "$GAME_WINDOW")"
  if [ "$setting" = openbox ]; then
    # The frame too stays on the screen.
    read -r left right top bottom <<<"$(xprop -id "$GAME_WINDOW" _NET_FRAME_EXTENTS |
      sed -n 's/.*= *//p' | tr -d ',')"
    [ -n "$bottom" ] || fail "openbox gave the window no frame extents"
    x=$((x - left)) y=$((y - top)) w=$((w + left + right)) h=$((h + top + bottom))
  else
    [ "${w}x$h" = "320x240" ] || fail "$setting: the window is ${w}x$h, expected the whole screen"
  fi
  [ "$x" -ge 0 ] && [ "$y" -ge 0 ] && [ $((x + w)) -le 320 ] && [ $((y + h)) -le 240 ] ||
    fail "$setting: the window (${w}x$h at $x, $y) is not wholly on the 320 x 240 screen"
  expect_picture "$setting"
  # The title's corners, its panel and both bags show.
  wait_pixel 0 0 0000AA 1 || fail "$setting: the title's top left corner is not shown"
  wait_pixel 638 478 0000AA 1 || fail "$setting: the title's bottom right corner is not shown"
  wait_pixel 160 190 AAAAAA 1 || fail "$setting: the title panel is not shown"
  wait_pixel 112 130 CAA279 1 || fail "$setting: the resting bag is not shown"
  wait_pixel 502 121 CAA279 1 || fail "$setting: the raised bag is not shown"
  press alt+q
  wait_exit 5
  expect_code 0
  expect_no_output
  stop_xvfb
done
echo "PASS"
