# Shared helpers of the end-to-end tests: a private X server, the game in it, its window, the
# colours it shows and its exit. Source it; every helper fails loudly with a one-line reason.
set -euo pipefail

E2E_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
XVFB_PID=""
GAME_PID=""
GAME_WINDOW=""
GAME_OUT=""
GAME_ERR=""
E2E_TMP="$(mktemp -d)"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Starts Xvfb on a free display of its own choosing, with a screen of $1 (WIDTHxHEIGHTxDEPTH,
# 1600x1200x24 unless given) and Xvfb's arguments after it (another screen, an extension left
# out), and exports DISPLAY; stopped by the trap.
start_xvfb() {
  command -v Xvfb >/dev/null || fail "Xvfb is not installed (package xvfb)"
  local fifo="$E2E_TMP/displayfd"
  rm -f "$fifo"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${1:-1600x1200x24}" "${@:2}" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
  XVFB_PID=$!
  local number=""
  read -r -t 10 number <"$fifo" || true
  [ -n "$number" ] || fail "Xvfb did not start"
  export DISPLAY=":$number"
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER
  export SDL_AUDIODRIVER=dummy  # no sound card here; the game would be silent anyway
}

stop_xvfb() {
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=""
  fi
}

cleanup() {
  if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; then kill -KILL "$GAME_PID" 2>/dev/null || true; fi
  stop_xvfb
  rm -rf "$E2E_TMP"
}
trap cleanup EXIT

# Starts the game binary $1 in the background with the arguments after it, standard input
# closed, output to files.
start_game() {
  GAME_OUT="$E2E_TMP/stdout"
  GAME_ERR="$E2E_TMP/stderr"
  "$@" </dev/null >"$GAME_OUT" 2>"$GAME_ERR" &
  GAME_PID=$!
}

# Waits (at most 10 s) for the game's window to be shown, and gives it the keyboard focus.
wait_window() {
  local deadline=$((SECONDS + 10))
  GAME_WINDOW=""
  while [ -z "$GAME_WINDOW" ]; do
    GAME_WINDOW=$(xdotool search --onlyvisible --name '^Zelbarrovantine( |$)' 2>/dev/null | head -n 1 || true)
    [ -n "$GAME_WINDOW" ] && break
    kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before its window appeared"
    [ "$SECONDS" -lt "$deadline" ] ||
      fail "no window titled Zelbarrovantine within 10 s; the X server has: $(xwininfo -root -tree 2>&1 |
        grep -E '^ +0x' | head -n 8 | tr -s ' ' | tr '\n' ';')"
    sleep 0.02
  done
  xdotool windowfocus --sync "$GAME_WINDOW" 2>/dev/null || true
}

# Waits until the title is drawn (something not black in the window).
wait_title() {
  local deadline=$((SECONDS + 10))
  until python3 "$E2E_DIR/xhelper.py" lit "$GAME_WINDOW"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the window stayed black"
    sleep 0.02
  done
}

# Presses keys (xdotool names, e.g. alt+q ctrl+Pause) in the game's window.
press() { xdotool key --clearmodifiers "$@"; }

# Waits at most $1 seconds for the game to end; sets GAME_CODE.
wait_exit() {
  local limit=$1 deadline
  deadline=$(($(date +%s%N) + limit * 1000000000))
  while kill -0 "$GAME_PID" 2>/dev/null; do
    [ "$(date +%s%N)" -lt "$deadline" ] || fail "the game did not end within $limit s"
    sleep 0.01
  done
  set +e
  wait "$GAME_PID"
  GAME_CODE=$?
  set -e
  GAME_PID=""
}

expect_code() {
  [ "$GAME_CODE" -eq "$1" ] || fail "exit code $GAME_CODE, expected $1 ($(head -c 300 "$GAME_ERR"))"
}

expect_no_output() {
  [ ! -s "$GAME_OUT" ] || fail "the game wrote to standard output: $(head -c 200 "$GAME_OUT")"
  [ ! -s "$GAME_ERR" ] || fail "the game wrote to standard error: $(head -c 200 "$GAME_ERR")"
}

# The colour (RRGGBB) the window shows at game pixel ($1, $2).
screenshot_pixel() { python3 "$E2E_DIR/xhelper.py" pixel "$GAME_WINDOW" "$1" "$2"; }

# Waits at most $4 seconds for game pixel ($1, $2) to show colour $3 (RRGGBB).
wait_pixel() { python3 "$E2E_DIR/xhelper.py" wait-pixel "$GAME_WINDOW" "$1" "$2" "$3" "$4"; }

close_window() { python3 "$E2E_DIR/xhelper.py" close "$GAME_WINDOW"; }

# The window's caption as the window manager reads it (_NET_WM_NAME, UTF-8).
window_caption() {
  xprop -id "$GAME_WINDOW" -notype _NET_WM_NAME | sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p'
}

window_gone() { ! xdotool search --onlyvisible --name '^Zelbarrovantine( |$)' >/dev/null 2>&1; }

# True when any game pixel of the rectangle ($1, $2)..($3, $4) shows colour $5 (RRGGBB).
region_has() { python3 "$E2E_DIR/xhelper.py" region-has "$GAME_WINDOW" "$1" "$2" "$3" "$4" "$5"; }

# Starts a window manager (openbox) in the private X server, for what only a window manager does
# (fullscreen); stopped with the server.
start_wm() {
  command -v openbox >/dev/null || fail "openbox is not installed (package openbox)"
  openbox >/dev/null 2>&1 &
  local deadline=$((SECONDS + 10))
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the window manager did not start"
    sleep 0.05
  done
  # Openbox announces itself before it has finished starting; a window mapped in that moment
  # has been seen to stay unmanaged and unmapped, so give it a moment to settle.
  sleep 0.5
}

# The window's size as WIDTHxHEIGHT.
window_size() { xdotool getwindowgeometry "$GAME_WINDOW" | awk '/Geometry/ {print $2}'; }

# Fails unless the window shows the whole 640 x 480 picture, centred, at the largest whole-number
# scale that fits (scaled down to the largest 4:3 size when not even 640 x 480 fits). The picture
# is found as the rectangle of its pixels that are not black, so it must reach its own corners
# (the title screen does).
expect_picture() {
  local found w h x y pw ph scale want_w want_h
  found=$(python3 "$E2E_DIR/xhelper.py" picture "$GAME_WINDOW") || fail "cannot read the window"
  read -r w h x y pw ph <<<"$found"
  scale=$((w / 640 < h / 480 ? w / 640 : h / 480))
  if [ "$scale" -ge 1 ]; then
    want_w=$((640 * scale)) want_h=$((480 * scale))
  elif [ $((w * 480)) -le $((h * 640)) ]; then
    want_w=$w want_h=$((w * 480 / 640))
  else
    want_w=$((h * 640 / 480)) want_h=$h
  fi
  [ "$pw $ph" = "$want_w $want_h" ] && [ "$x $y" = "$(((w - want_w) / 2)) $(((h - want_h) / 2))" ] ||
    fail "$1: in a ${w}x$h window the picture is ${pw}x$ph at ($x, $y), expected ${want_w}x$want_h centred"
}

# Waits at most $2 seconds for the window to have size $1 (WIDTHxHEIGHT).
wait_size() {
  local deadline=$((SECONDS + $2))
  until [ "$(window_size)" = "$1" ]; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.05
  done
}

# Presses keys $@ in the game's window once a second, at most five times, until the game has
# ended: a press made before the window had the focus is lost.
press_until_gone() {
  for _ in 1 2 3 4 5; do
    kill -0 "$GAME_PID" 2>/dev/null || return 0
    press "$@"
    sleep 1
  done
}
