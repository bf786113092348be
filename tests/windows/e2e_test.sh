#!/usr/bin/env bash
# The Windows game (.exe) under Wine, as a player meets it: the options, the title as the Linux
# build shows it, a round, the crash panels, and every way out with its exit code. Runs in the X
# server and the Wine prefix that tests/windows/stage.sh has started (DISPLAY, WINEPREFIX set).
#   e2e_test.sh path/to/zelbarrovantine.exe [path/to/linux/zelbarrovantine]
source "$(dirname "$0")/../e2e/lib.sh"
exe=${1:?usage: e2e_test.sh path/to/zelbarrovantine.exe [path/to/linux/zelbarrovantine]}
linux=${2:-}
[ -n "${DISPLAY:-}" ] && [ -n "${WINEPREFIX:-}" ] || fail "run it from tests/windows/stage.sh"
export SDL_AUDIODRIVER=dummy

# Standard output and error of one run of the .exe, and its exit code, in $E2E_TMP/{out,err,code}.
run_exe() {
  set +e
  wine "$exe" "$@" </dev/null >"$E2E_TMP/out" 2>"$E2E_TMP/err"
  echo $? >"$E2E_TMP/code"
  set -e
}

# --help, --version and a bad option: the same text and exit codes as the Linux build's, but for
# the network's options in --help, which this build has not (the option tool beside the Linux
# binary prints that help). An argument in several scripts arrives whole, in UTF-8, in the error
# message.
for args in "--help" "--version" "--bogus" "--computer blue" "--bogus-J\xc3\xb6rg-\xd0\x96-\xe5\xb1\xb1"; do
  # shellcheck disable=SC2046
  run_exe $(printf '%b' "$args")
  code=$(cat "$E2E_TMP/code")
  if [ -n "$linux" ]; then
    set +e
    # shellcheck disable=SC2046
    "$linux" $(printf '%b' "$args") </dev/null >"$E2E_TMP/linux-out" 2>"$E2E_TMP/linux-err"
    want=$?
    set -e
    if [ "$args" = --help ]; then
      "$(dirname "$linux")/zb_options" usage alone >"$E2E_TMP/linux-out" || fail "no zb_options beside $linux"
    fi
    [ "$code" -eq "$want" ] || fail "$args: exit code $code, the Linux build's is $want"
    # Windows ends its text lines with CR LF.
    cmp -s <(tr -d '\r' <"$E2E_TMP/out") "$E2E_TMP/linux-out" ||
      fail "$args: standard output differs from the Linux build's"
    cmp -s <(tr -d '\r' <"$E2E_TMP/err") "$E2E_TMP/linux-err" ||
      fail "$args: standard error differs from the Linux build's: $(head -c 200 "$E2E_TMP/err")"
  fi
  case $args in
    --help | --version) [ "$code" -eq 0 ] && [ -s "$E2E_TMP/out" ] || fail "$args: exit code $code" ;;
    *) [ "$code" -eq 2 ] && [ -s "$E2E_TMP/err" ] || fail "$args: exit code $code, expected 2" ;;
  esac
done
grep -q "$(printf 'J\xc3\xb6rg-\xd0\x96-\xe5\xb1\xb1')" "$E2E_TMP/err" ||
  fail "a non-ASCII argument came through as: $(head -c 200 "$E2E_TMP/err")"

# The title, pixel for pixel as the Linux build shows it (it is still: compare once it has
# stopped changing).
steady_digest() {
  local last="" now deadline=$((SECONDS + 10))
  while [ "$SECONDS" -lt "$deadline" ]; do
    now=$(python3 "$E2E_DIR/xhelper.py" digest "$GAME_WINDOW")
    [ "$now" = "$last" ] && { echo "$now"; return 0; }
    last=$now
    sleep 0.3
  done
  return 1
}
if [ -n "$linux" ]; then
  start_game "$linux"
  wait_window
  wait_title
  linux_title=$(steady_digest) || fail "the Linux build's title did not settle"
  press alt+q
  wait_exit 5
fi

start_game wine "$exe"
wait_window
size=$(window_size)
[ "$size" = 1280x960 ] || fail "the window is $size, expected 1280x960"
wait_title
title=$(steady_digest) || fail "the title did not settle"
[ -z "$linux" ] || [ "$title" = "$linux_title" ] || fail "the title's pixels differ from the Linux build's"
# The window carries an icon (Wine resamples it to its own size, so only the .exe's resource icon
# is compared with the money bag's pictures: tests/windows/package_test.sh).
icon_deadline=$((SECONDS + 5))
until python3 "$E2E_DIR/xhelper.py" icon "$GAME_WINDOW"; do
  [ "$SECONDS" -lt "$icon_deadline" ] || fail "the window carries no icon"
  sleep 0.2
done
press alt+q
wait_exit 10
expect_code 0
expect_no_output

# Ctrl+Pause at the title, and the window closed: 255 and 0.
start_game wine "$exe"
wait_window
wait_title
press ctrl+Pause
wait_exit 10
expect_code 255
expect_no_output

start_game wine "$exe"
wait_window
wait_title
close_window
wait_exit 10
expect_code 0
expect_no_output

# Started from a console (cmd.exe in Wine's console on a terminal), the window program writes
# its --version there, and on the way out clears that console and puts the cursor top left
# (Wine's console shows it as every line erased, then the cursor sent home).
if command -v script >/dev/null; then
  windows_exe=$(winepath -w "$exe")
  script -q -e -c "wine cmd /c $(printf '%q' "$windows_exe") --version" /dev/null </dev/null >"$E2E_TMP/tty" 2>&1 ||
    fail "--version from cmd failed"
  # The console draws it character by character between its own escape sequences, a space as a
  # move of the cursor.
  sed $'s/\e\\[[?0-9;]*[A-Za-z]//g' "$E2E_TMP/tty" | tr -d ' ' | grep -q 'zelbarrovantine[0-9]' || fail "--version from cmd wrote: $(od -c "$E2E_TMP/tty" | head -3)"
  GAME_OUT="$E2E_TMP/stdout" GAME_ERR="$E2E_TMP/stderr"
  : >"$GAME_OUT"
  : >"$GAME_ERR"
  script -q -e -c "wine cmd /c $(printf '%q' "$windows_exe")" /dev/null </dev/null >"$E2E_TMP/tty" 2>"$GAME_ERR" &
  GAME_PID=$!
  wait_window
  wait_title
  press alt+q
  wait_exit 10
  expect_code 0
  erased=$(grep -o $'\e\[K' "$E2E_TMP/tty" | wc -l)
  [ "$erased" -ge 20 ] && [[ $(tail -c 20 "$E2E_TMP/tty") == *$'\e[H'* ]] ||
    fail "the console was not cleared: $(tail -c 60 "$E2E_TMP/tty" | od -c | head -4)"
fi

# The Pause key holds a round still, and a second press lets it go on; Alt+Q in play gives 0.
start_game wine "$exe"
wait_window
wait_title
press space
wait_pixel 0 0 FFFFFF 3 || fail "Space did not start a round"
press Pause
sleep 0.3
held=$(python3 "$E2E_DIR/xhelper.py" digest "$GAME_WINDOW")
sleep 0.6
[ "$(python3 "$E2E_DIR/xhelper.py" digest "$GAME_WINDOW")" = "$held" ] || fail "Pause did not hold the round"
press Pause
sleep 0.3
[ "$(python3 "$E2E_DIR/xhelper.py" digest "$GAME_WINDOW")" != "$held" ] || fail "a second Pause did not let the round go on"
press alt+q
wait_exit 10
expect_code 0
expect_no_output

# A match recorded under a name in several scripts: the computer on both riders plays two rounds,
# so the file is written and then replaced under that name at each round's end; Ctrl+Pause ends
# the run with 255. The file is there under its very name, with no .part left beside it, and
# plays back to the same exit code. Its rounds are counted by the tool on a copy with a plain name
# (the tool reads its arguments in the system's code page).
replays_exe="$(dirname "$exe")/zb_replays.exe"
[ -f "$replays_exe" ] || fail "no $replays_exe beside the game"
recorded_dir="$E2E_TMP/recorded"
mkdir -p "$recorded_dir"
recorded_name=$(printf 'r\xc3\xbcpl\xc3\xa4y-\xd0\x97\xd0\xb0\xd0\xbf\xd0\xb8\xd1\x81\xd1\x8c.zbr')
recorded="$recorded_dir/$recorded_name"
rounds_saved() {
  [ -f "$recorded" ] || { echo 0; return; }
  cp "$recorded" "$recorded_dir/copy.zbr"
  wine "$replays_exe" play "$(winepath -w "$recorded_dir/copy.zbr")" --speed max </dev/null 2>/dev/null |
    grep -c '^round ' || true
}
start_game wine "$exe" --record "$(winepath -w "$recorded")" --computer both
wait_window
deadline=$((SECONDS + 150))
until [ "$(rounds_saved)" -ge 2 ]; do
  kill -0 "$GAME_PID" 2>/dev/null || fail "the recording run ended early ($(head -c 300 "$GAME_ERR"))"
  [ "$SECONDS" -lt "$deadline" ] || fail "two rounds were not saved within 150 s (saved: $(rounds_saved))"
  sleep 1
done
xdotool windowfocus --sync "$GAME_WINDOW" 2>/dev/null || true
press_until_gone ctrl+Pause
wait_exit 10
expect_code 255
expect_no_output
[ "$(ls "$recorded_dir" | grep -v '^copy\.zbr$')" = "$recorded_name" ] ||
  fail "the recording left: $(ls "$recorded_dir" | tr '\n' ' ')"
start_game wine "$exe" --replay "$(winepath -w "$recorded")" --speed max
wait_exit 60
expect_code 255
expect_no_output

# Space starts a round; nobody steers, so both riders reach the far wall in the 149th tick (15 ms
# pauses: about 2.2 s after the key) and Red's crash panel comes, not before. The money bag lies
# at random and may end the round otherwise: such a round is played again, a few times.
crash_round() {
  press space
  local pressed
  pressed=$(date +%s%N)
  wait_pixel 0 0 FFFFFF 3 || fail "Space did not start a round (no arena outline)"
  until [ "$(screenshot_pixel 200 180)" = 0000AA ]; do
    local ms=$((($(date +%s%N) - pressed) / 1000000))
    [ "$ms" -lt 4000 ] || { echo "no panel within 4 s of the key"; return 1; }
    sleep 0.01
  done
  local ms=$((($(date +%s%N) - pressed) / 1000000))
  [ "$(screenshot_pixel 350 150)" != 0000AA ] || { echo "a money-bag panel after $ms ms"; return 1; }
  [ "$ms" -ge 2100 ] || { echo "a crash panel after only $ms ms"; return 1; }
  echo "$ms"
}
start_game wine "$exe"
wait_window
wait_title
for attempt in 1 2 3 4 5; do
  if outcome=$(crash_round); then
    press alt+q  # ends the panel only
    break
  fi
  echo "attempt $attempt: $outcome; again" >&2
  [ "$attempt" -lt 5 ] || fail "no crash panel in five rounds: $outcome"
  kill -KILL "$GAME_PID" 2>/dev/null || true
  wait "$GAME_PID" 2>/dev/null || true
  start_game wine "$exe"
  wait_window
  wait_title
done
kill -KILL "$GAME_PID" 2>/dev/null || true
wait "$GAME_PID" 2>/dev/null || true
GAME_PID=""
echo "PASS (crash panel $outcome ms after Space)"
