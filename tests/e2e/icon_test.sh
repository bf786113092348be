#!/usr/bin/env bash
# The window's icon is the resting money bag of the title screen, set once the title is drawn:
# exactly the 64-pixel icon that the pictures tool exports for the desktop.
source "$(dirname "$0")/lib.sh"
game=${1:?usage: icon_test.sh path/to/zelbarrovantine}
icon="$E2E_DIR/../../data/icons/zelbarrovantine-64.png"
start_xvfb
start_game "$game"
wait_window
wait_title
deadline=$((SECONDS + 5))
until python3 "$E2E_DIR/xhelper.py" icon "$GAME_WINDOW" 2>/dev/null; do
  [ "$SECONDS" -lt "$deadline" ] || fail "the window has no icon (_NET_WM_ICON)"
  sleep 0.05
done
python3 "$E2E_DIR/xhelper.py" icon "$GAME_WINDOW" "$icon" || fail "the window's icon is not $icon"
press alt+q
wait_exit 10
expect_code 0
echo "PASS"
