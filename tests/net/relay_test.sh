# Network play through the real match server on loopback, two headless peers: the host prints the
# command that joins, a match of three rounds ends alike on both sides with equal replays; a wrong
# server code and a wrong game code end the joiner with 4 and a line (the host too, for the game's
# code, which used up its match at the server); no server at the address ends both sides with 4
# and a line that names it; a server killed mid-match ends both sides with 5
# within 10 s, each with a line that names the server.
# Usage: relay_test.sh ZB_NET_PEER ZELBARROVANTINE_SERVER
source "$(dirname "$0")/lib.sh"
PEER=$1 SERVER=$2

# start_server NAME: the server on a free port of this test's range (34000-35999), in $PORT_NAME.
start_server() {
  local name=$1 port
  for _ in 1 2 3 4 5; do
    port=$((34000 + RANDOM % 2000))
    start_peer "$name" "$SERVER" --port "$port"
    for _ in $(seq 50); do
      grep -q listening "$NET_TMP/$name.err" && break
      kill -0 "$(eval echo "\$PID_$name")" 2>/dev/null || break
      sleep 0.1
    done
    if grep -q listening "$NET_TMP/$name.err"; then
      printf -v "PORT_$name" '%s' "$port"
      return
    fi
    kill "$(eval echo "\$PID_$name")" 2>/dev/null || true
  done
  fail "the server did not start: $(cat "$NET_TMP/$name.err")"
}

# code_of NAME: the code in the command a hosting peer printed, once it has printed it.
code_of() {
  local code=
  for _ in $(seq 50); do
    code=$(sed -n 's/^  .* --join \([^ ]*\) --server .*$/\1/p' "$NET_TMP/$1.out")
    [ -n "$code" ] && break
    sleep 0.1
  done
  [ -n "$code" ] || fail "$1 printed no command that joins: $(cat "$NET_TMP/$1.out" "$NET_TMP/$1.err")"
  echo "$code"
}

start_server server
at="127.0.0.1:$PORT_server"

# No server at a port: both sides end with 4, naming the server they could not reach.
nowhere="127.0.0.1:$((PORT_server == 35999 ? 34000 : PORT_server + 1))"
start_peer nhost "$PEER" --host --server "$nowhere" --code ABCDEF
start_peer njoin "$PEER" --join 0000000000-ABCDEF --server "$nowhere"

# A whole match through the server; a wrong server code meanwhile is refused by the server.
start_peer host "$PEER" --host --server "$at" --code ABCDEF --rounds 3 --record "$NET_TMP/host.zbr"
code=$(code_of host)
[[ "$code" =~ ^[0-9A-Z]{10}-ABCDEF$ ]] || fail "the printed code is '$code'"
expect_line host out "hosting a match through the match server at $at"
wrong=0000000000
[ "${code%-*}" = "$wrong" ] && wrong=1111111111
start_peer wrong "$PEER" --join "$wrong-ABCDEF" --server "$at"
wait_peer wrong 10
expect_exit wrong 4
expect_line wrong err "the match server at $at refused: no match waits with that code"
start_peer join "$PEER" --join "$code" --server "$at" --record "$NET_TMP/join.zbr" --paced
wait_peer host 120
wait_peer join 120
expect_exit host 0
expect_exit join 0
expect_same_match host join
expect_line join out "playing with the host through the match server at $at"
expect_line host out "playing with the other player through the match server at $at"
expect_line join out "the other player ended the match (Alt+Q)"
echo "match through the server: $(result_of host | cut -c1-60)..."

# The right server code with a wrong game code: the host refuses it, and its match at the
# server went with the player it let go.
start_peer ghost "$PEER" --host --server "$at" --code ABCDEF
gcode=$(code_of ghost)
start_peer gjoin "$PEER" --join "${gcode%-*}-ABCDEG" --server "$at"
wait_peer gjoin 10
wait_peer ghost 10
expect_exit gjoin 4
expect_line gjoin err "refused the join code ABCDEG"
expect_exit ghost 4
expect_line ghost out "wrong join code"
expect_line ghost err "the match server at $at"
wait_peer nhost 10
wait_peer njoin 10
for side in nhost njoin; do
  expect_exit "$side" 4
  expect_line "$side" err "could not reach the match server at $nowhere"
done
echo "wrong codes and no server: exit code 4"

# The server killed mid-match: both sides end with 5 within 10 s, naming the server.
start_peer khost "$PEER" --host --server "$at" --code ABCDEF --rounds 50
kcode=$(code_of khost)
start_peer kjoin "$PEER" --join "$kcode" --server "$at" --paced
for _ in $(seq 100); do
  grep -q "playing with" "$NET_TMP/khost.out" && grep -q "playing with" "$NET_TMP/kjoin.out" && break
  sleep 0.1
done
expect_line kjoin out "playing with"
sleep 1
kill -KILL "$PID_server"
killed=$(date +%s%N)
{ wait "$PID_server"; } 2>/dev/null || true
wait_peer khost 15
wait_peer kjoin 15
took=$((($(date +%s%N) - killed) / 1000000))
expect_exit khost 5
expect_exit kjoin 5
expect_line khost err "the match server at $at went away"
expect_line kjoin err "the match server at $at went away"
[ "$took" -le 10000 ] || fail "the sides ended $took ms after the server was killed"
echo "server killed: both ended with exit code 5 after $took ms"
