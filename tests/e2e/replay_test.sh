#!/usr/bin/env bash
# Replays in the real window: files recorded on the headless host play back here with every
# round's check passing, at every speed, whatever keys are pressed; Alt+Q and Ctrl-Break end a
# playback; a match recorded here plays back on the headless host, also when it was ended by
# SIGTERM or killed; a bad file (a FIFO among them) or an unwritable path gives one line and
# exit 2, whatever the name holds; a replay that the game does not follow gives its line and
# exit 3; a match recorded here plays back at speed 1 as long as it lasted; an older file
# recorded over is kept until the first round, and a save that fails is said in the caption.
source "$(dirname "$0")/lib.sh"
game=${1:?usage: replay_test.sh path/to/zelbarrovantine}
replays="$(dirname "$game")/zb_replays"
[ -x "$replays" ] || fail "no $replays beside the game"
start_xvfb
dir="$E2E_TMP/replays"
"$replays" record "$dir" >/dev/null || fail "the headless host could not record its replays"

# The caption says that a replay plays; waits at most 10 s for that window.
wait_replay_window() {
  local deadline=$((SECONDS + 10))
  GAME_WINDOW=""
  until [ -n "$GAME_WINDOW" ]; do
    GAME_WINDOW=$(xdotool search --onlyvisible --name '^Zelbarrovantine .* replay of ' 2>/dev/null | head -n 1 || true)
    [ -n "$GAME_WINDOW" ] && break
    kill -0 "$GAME_PID" 2>/dev/null || fail "the replay ended before its window appeared ($(head -c 300 "$GAME_ERR"))"
    [ "$SECONDS" -lt "$deadline" ] || fail "no window captioned as a replay within 10 s"
    sleep 0.02
  done
  xdotool windowfocus --sync "$GAME_WINDOW" 2>/dev/null || true
}

# Headless recordings, the scripted scenes and the computer's matches, at several speeds.
for run in play:1 play:max crash:2 win:4 win:max demo-1:max demo-2:max; do
  name=${run%%:*}
  speed=${run#*:}
  args=(--replay "$dir/$name.zbr")
  [ "$speed" = 1 ] || args+=(--speed "$speed")
  start_game "$game" "${args[@]}"
  wait_exit 120
  [ "$GAME_CODE" -eq 0 ] || fail "$name at speed $speed: exit code $GAME_CODE ($(head -c 300 "$GAME_ERR"))"
  expect_no_output
done

# The committed recordings of the desktop and of the browser, at max, the people's also at the
# original pace.
files="$(cd "$(dirname "$0")/../replay/files" && pwd)"
for file in "$files"/*.zbr; do
  speeds=(max)
  case $file in *-people.zbr) speeds+=(1) ;; esac
  for speed in "${speeds[@]}"; do
    start_game "$game" --replay "$file" --speed "$speed"
    wait_exit 60
    [ "$GAME_CODE" -eq 0 ] || fail "$(basename "$file") at speed $speed: exit code $GAME_CODE ($(head -c 300 "$GAME_ERR"))"
    expect_no_output
  done
done

# Keys pressed during a playback do not steer it: its checks still pass.
start_game "$game" --replay "$dir/play.zbr"
wait_replay_window
for _ in 1 2 3 4 5; do
  press Left a Up w Right d
  sleep 0.2
done
wait_exit 30
expect_code 0
expect_no_output

# Alt+Q ends a playback with 0, Ctrl-Break with 255, closing the window with 0; each at once,
# long before its end.
for stop in alt+q:0 ctrl+Pause:255 close:0; do
  start_game "$game" --replay "$dir/demo-2.zbr"
  wait_replay_window
  sleep 0.5
  if [ "${stop%%:*}" = close ]; then close_window; else press "${stop%%:*}"; fi
  wait_exit 5
  expect_code "${stop#*:}"
  expect_no_output
done

# A round's check altered: the line names the file, the round and the tick; exit 3.
"$replays" alter "$dir/demo-1.zbr" "$dir/altered.zbr" 2
start_game "$game" --replay "$dir/altered.zbr" --speed max
wait_exit 60
expect_code 3
grep -qE "^zelbarrovantine: .*/altered.zbr: the replay differs from the game at round 2, tick [0-9]+: " "$GAME_ERR" ||
  fail "the mismatch line: $(cat "$GAME_ERR")"
[ "$(wc -l <"$GAME_ERR")" -eq 1 ] || fail "more than one line: $(cat "$GAME_ERR")"

# Recorded here, with the computer on both riders: ended by Alt+Q, by SIGTERM, killed after a
# finished round, and by the loss of the X server after one (which ends the game as SIGTERM does,
# the round in progress kept, with exit code 7). Each file plays back on the headless host and
# here with its checks passing, ending with the code its match ended with.
record_here() {
  local file=$1 how=$2
  start_game "$game" --record "$file" --computer both
  wait_window
  case $how in
    alt+q) sleep 3; press_until_gone alt+q ;;
    term) sleep 3; kill -TERM "$GAME_PID" ;;
    kill | xlost)
      # The first round's end is saved at once: wait for it, then kill the program outright, or
      # take its X server away (and start a fresh one for what follows).
      local deadline=$((SECONDS + 60))
      until "$replays" play "$file" --speed max 2>&1 | grep -q '^round 1 '; do
        [ "$SECONDS" -lt "$deadline" ] || fail "no round saved within 60 s"
        sleep 0.5
      done
      if [ "$how" = kill ]; then
        kill -KILL "$GAME_PID"
      else
        stop_xvfb
      fi
      ;;
  esac
  wait_exit 10
  [ "$how" = xlost ] && start_xvfb
  local ended=0
  [ "$how" = xlost ] && ended=7
  [ "$how" = kill ] || { expect_code "$ended"; expect_no_output; }
  local played=0
  "$replays" play "$file" --speed max >"$E2E_TMP/headless.txt" 2>&1 || played=$?
  # Only a killed program leaves its round in progress out.
  [ "$played" -eq "$ended" ] && { [ "$how" = kill ] || ! grep -q "cut off" "$E2E_TMP/headless.txt"; } ||
    fail "$how: the recording does not play back on the headless host (exit $played): $(cat "$E2E_TMP/headless.txt")"
  start_game "$game" --replay "$file" --speed max
  wait_exit 60
  expect_code "$ended"
}
record_here "$dir/quit.zbr" alt+q
expect_no_output
record_here "$dir/term.zbr" term
expect_no_output
record_here "$dir/killed.zbr" kill
grep -qE "the replay ends after round [1-9][0-9]*, where its recording was cut off" "$GAME_ERR" ||
  fail "the cut-off line: $(cat "$GAME_ERR")"
record_here "$dir/xlost.zbr" xlost
# Played back, its end is the file's word, not a display lost now: one line says so.
[ "$(cat "$GAME_ERR")" = "zelbarrovantine: $dir/xlost.zbr: the replay played to its end, where its file says the game ended with exit code 7" ] ||
  fail "the line of a replay ended by a lost display: $(cat "$GAME_ERR")"

# At speed 1 a playback lasts as long as its match did, within 2 %, from the window's appearance
# to the exit: a title held for 10 s, and a computer demonstration (each panel held 2 s). Every
# look of a recorded wait ran its course (about 50 ms): nothing else the window system sends ends
# one.
millis_now() { echo $(($(date +%s%N) / 1000000)); }
# Presses Alt+Q until the game has ended, looking every 10 ms (a panel takes a press as its key);
# sets GAME_CODE.
quit_soon() {
  local _
  for _ in 1 2 3 4 5; do
    press alt+q
    for _ in $(seq 100); do
      kill -0 "$GAME_PID" 2>/dev/null || break 2
      sleep 0.01
    done
  done
  wait_exit 10
}
timed_match() {
  local file=$1 seconds=$2 start recorded played
  shift 2
  start_game "$game" --record "$file" "$@"
  wait_window
  start=$(millis_now)
  sleep "$seconds"
  [ $# -gt 0 ] || press space
  sleep 0.5
  quit_soon
  expect_code 0
  recorded=$(($(millis_now) - start))
  "$replays" waits "$file" >"$E2E_TMP/waits.txt"
  awk -v what="$file" '$1 == "wait" && $5 * 40 > $7 + 100 { print "FAIL: " what ": a wait of " $7 " ms over " $5 " looks"; bad = 1 }
    END { exit bad }' "$E2E_TMP/waits.txt" >&2 || exit 1
  start_game "$game" --replay "$file"
  wait_replay_window
  start=$(millis_now)
  wait_exit 60
  expect_code 0
  expect_no_output
  played=$(($(millis_now) - start))
  local off=$((played > recorded ? played - recorded : recorded - played))
  [ $((off * 50)) -le "$recorded" ] ||
    fail "$(basename "$file") played at speed 1 in $played ms, recorded in $recorded ms: $(tr '\n' ';' <"$E2E_TMP/waits.txt")"
}
timed_match "$dir/title.zbr" 10
grep -qE '^wait step [0-9]+ looks [0-9]+ millis (99[0-9][0-9]|1[0-9]{4})$' "$E2E_TMP/waits.txt" ||
  fail "the title's wait was not held for 10 s: $(cat "$E2E_TMP/waits.txt")"
timed_match "$dir/timed-demo.zbr" 10 --computer both
grep -qE '^wait step [0-9]+ looks [0-9]+ millis 20[0-9][0-9]$' "$E2E_TMP/waits.txt" ||
  fail "the demonstration's title was not held for 2 s: $(cat "$E2E_TMP/waits.txt")"

# Bad files and an unwritable path: one line naming the file and what is wrong, exit 2, no window.
head -c 40 "$dir/demo-1.zbr" >"$dir/truncated.zbr"
: >"$dir/empty.zbr"
head -c 3000 /dev/urandom >"$dir/random.zbr"
printf 'PK\003\004 not a replay' >"$dir/zip.zbr"
{ printf 'ZBRP\011'; head -c 100 /dev/zero; } >"$dir/newer.zbr"
truncate -s 100M "$dir/huge.zbr"
mkfifo "$dir/fifo.zbr"
for bad in truncated:"cut short" empty:"empty" random:"not a replay" zip:"not a replay" \
  newer:"newer version" huge:"too large" missing:"cannot be read" fifo:"cannot be read: not a regular file$"; do
  name=${bad%%:*}
  start_game "$game" --replay "$dir/$name.zbr"
  wait_exit 10
  expect_code 2
  grep -q "^zelbarrovantine: $dir/$name.zbr: .*${bad#*:}" "$GAME_ERR" || fail "$name: $(cat "$GAME_ERR")"
  [ "$(wc -l <"$GAME_ERR")" -eq 1 ] || fail "$name: more than one line: $(cat "$GAME_ERR")"
done
start_game "$game" --record "$dir/no/such/dir/x.zbr"
wait_exit 10
expect_code 2
grep -q "^zelbarrovantine: the replay $dir/no/such/dir/x.zbr cannot be written: No such file or directory$" "$GAME_ERR" ||
  fail "unwritable: $(cat "$GAME_ERR")"

# A name with a line break in it is named in one line, the break shown as \x0a.
start_game "$game" --replay "$dir/two"$'\n'"lines.zbr"
wait_exit 10
expect_code 2
[ "$(cat "$GAME_ERR")" = "zelbarrovantine: $dir/two\x0alines.zbr: cannot be read: No such file or directory" ] ||
  fail "a line break in the name to play: $(cat "$GAME_ERR")"
start_game "$game" --record "$dir/no/two"$'\n'"lines/x.zbr"
wait_exit 10
expect_code 2
[ "$(cat "$GAME_ERR")" = "zelbarrovantine: the replay $dir/no/two\x0alines/x.zbr cannot be written: No such file or directory" ] ||
  fail "a line break in the name to record: $(cat "$GAME_ERR")"

# Recording over an older replay keeps it whole until the first round's end: killed before it,
# or with no window to open, the game leaves the older file as it was.
cp "$dir/demo-1.zbr" "$dir/older.zbr"
start_game "$game" --record "$dir/older.zbr" --computer both
wait_window
sleep 1
kill -KILL "$GAME_PID"
wait_exit 10
cmp -s "$dir/demo-1.zbr" "$dir/older.zbr" || fail "the older replay was replaced before the first round's end"
# With no display, a recording or a playback ends as the game does: exit code 1, not a word.
for args in "--record $dir/older.zbr" "--replay $dir/demo-1.zbr"; do
  set +e
  # shellcheck disable=SC2086
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY= timeout 10 "$game" $args </dev/null \
    >"$E2E_TMP/out" 2>"$E2E_TMP/err"
  code=$?
  set -e
  [ "$code" -eq 1 ] || fail "$args with no display: exit code $code ($(head -c 300 "$E2E_TMP/err"))"
  [ ! -s "$E2E_TMP/out" ] && [ ! -s "$E2E_TMP/err" ] || fail "$args with no display: $(cat "$E2E_TMP/out" "$E2E_TMP/err")"
done
cmp -s "$dir/demo-1.zbr" "$dir/older.zbr" || fail "the older replay was replaced by a run with no window"

# A save that fails in the middle of a match (its folder gone) is said in the caption at once;
# the last save failing too, the program ends with 2 and the line says why.
mkdir "$dir/going"
start_game "$game" --record "$dir/going/x.zbr" --computer both
wait_window
mv "$dir/going" "$dir/gone"
touch "$dir/going"
deadline=$((SECONDS + 60))
until window_caption | grep -q "replay not saved (cannot be written: Not a directory)"; do
  kill -0 "$GAME_PID" 2>/dev/null || fail "the game ended before its caption said a save failed"
  [ "$SECONDS" -lt "$deadline" ] || fail "no failed save in the caption within 60 s: $(window_caption)"
  sleep 0.2
done
press_until_gone alt+q
wait_exit 10
expect_code 2
[ "$(cat "$GAME_ERR")" = "zelbarrovantine: the replay $dir/going/x.zbr cannot be written: Not a directory" ] ||
  fail "the failed last save: $(cat "$GAME_ERR")"
echo "PASS"
