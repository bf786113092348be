# The real game on two machines, each in a network namespace of its own, both windows in one
# private X server, in each condition of the link in turn (no delay; 20 +- 5, 60 +- 15 and
# 150 +- 30 ms each way; 2 % and 10 % of the packets lost): the host prints the command that
# joins and says in its caption that it waits; that very command joins; a key in the joiner's
# window starts the match for both; the computer rides each machine's rider through a round (in
# the first condition the Pause key, pressed in both windows, holds neither game); a key in the
# host's window ends the round's panel and Alt+Q there ends the match for both, each
# with exit code 0, and both machines' replays are the same file. Root only: otherwise skipped.
# Usage: window_test.sh ZB_NET_PEER GAME ZB_REPLAYS
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/netlab.sh"
lab_need_root
GAME=$2
REPLAYS=$3
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "skipped: Xvfb or xdotool missing"; exit 77; }

fifo="$NET_TMP/displayfd"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
XVFB_PID=$!
NET_CLEANUPS+=("kill $XVFB_PID; wait $XVFB_PID")
read -r -t 10 number <"$fifo" || fail "Xvfb did not start"
export DISPLAY=":$number" SDL_AUDIODRIVER=dummy
unset WAYLAND_DISPLAY SDL_VIDEODRIVER

# window_of NAME TITLE: the window of that peer's process once its title contains TITLE.
window_of() {
  local pidvar="PID_$1" w="" i
  for i in $(seq 100); do
    w=$(xdotool search --onlyvisible --pid "${!pidvar}" --name "$2" 2>/dev/null | head -n 1 || true)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  fail "no window of $1 titled '$2': $(cat "$NET_TMP/$1.out" "$NET_TMP/$1.err")"
}

# press WINDOW KEY...: the keys in that window, once it has the focus and the game has seen it
# come (a key that comes first is the other window's).
press() {
  local window=$1
  shift
  xdotool windowfocus --sync "$window" 2>/dev/null || true
  sleep 0.2
  xdotool key --clearmodifiers "$@"
}

# play_over N NAME DELAY JITTER LOSS: a round over link N in that condition, as said above.
play_over() {
  local n=$1 name=$2 host="host$1" join="join$1" pid="PID_host$1" command words host_window join_window i try
  lab_link "$n" "$3" "$4" "$5"
  start_peer "$host" ip netns exec "$LAB_A" "$GAME" --host --computer red --record "$NET_TMP/$host.zbr"

  window_of "$host" "waiting for a player to join" >/dev/null
  command=$(grep -E "^  [^ ]+ --join $LAB_ADDR_A:47474 [A-Z0-9]{6}$" "$NET_TMP/$host.out" | head -n 1 || true)
  [ -n "$command" ] || fail "the host printed no join command for $LAB_ADDR_A: $(cat "$NET_TMP/$host.out")"
  read -r -a words <<<"$command"
  start_peer "$join" ip netns exec "$LAB_B" "$GAME" "${words[@]:1}" --computer green --record "$NET_TMP/$join.zbr"
  host_window=$(window_of "$host" "you ride Red: computer .*playing with")
  join_window=$(window_of "$join" "you ride Green: computer .*playing with")
  echo "$name: joined with: ${words[*]:1}; both captions say which rider is theirs and 'playing with'"

  press "$join_window" space
  # The Pause key does nothing over the network: pressed in both windows, it holds neither game
  # (paused, a game would stand still until its window's next key, which comes only after the
  # round has ended).
  if [ "$n" = 0 ]; then
    sleep 0.5
    press "$join_window" Pause
    press "$host_window" Pause
  fi
  # A round: over once the host's replay holds its end.
  for i in $(seq 900); do
    "$REPLAYS" play "$NET_TMP/$host.zbr" 2>/dev/null | grep -q '^round 1 ' && break
    sleep 0.1
  done
  "$REPLAYS" play "$NET_TMP/$host.zbr" 2>/dev/null | grep -q '^round 1 ' || fail "$name: no round ended within 90 s: $(tail -n 3 "$NET_TMP/$host.err" "$NET_TMP/$join.err")"
  press "$host_window" space
  sleep 1.5
  # On a busy machine the panel may still be waiting when Alt+Q comes, and a round of two
  # computers can end again before it lands (with a long delay most of all): at a panel Alt+Q
  # ends only the panel, as any key does. So it is pressed again, eight times at most, until the
  # match ends.
  for try in $(seq 8); do
    press "$host_window" alt+q
    for i in $(seq 30); do
      kill -0 "${!pid}" 2>/dev/null || break 2
      sleep 0.1
    done
  done
  wait_peer "$host" 20
  wait_peer "$join" 20
  expect_exit "$host" 0
  expect_exit "$join" 0
  cmp -s "$NET_TMP/$host.zbr" "$NET_TMP/$join.zbr" || fail "$name: the two machines' replays differ"
  echo "$name: a round played; Alt+Q ended both; the replays are equal: $("$REPLAYS" play "$NET_TMP/$host.zbr" | tr '\n' ' ')"
  lab_unlink "$n" || true  # its kills of what already ended may fail
}

play_over 0 "no delay" 0 0 0
play_over 1 "20 +- 5 ms" 20 5 0
play_over 2 "60 +- 15 ms" 60 15 0
play_over 3 "150 +- 30 ms" 150 30 0
play_over 4 "2 % loss" 0 0 2
play_over 5 "10 % loss" 0 0 10
