# Network play on loopback, two headless peers as two processes: a match of three rounds ends
# alike on both sides with equal replays, no panel ended by a key pressed before it showed; a wrong code, a third machine and another version are
# refused with a line on both sides and the refused side's own exit code; a side killed ends the
# other after 10 s of silence; a side stopped for 3 s resumes and the match ends alike; the other
# player's Alt+Q and Ctrl-Break said on the terminal; connections that never finish connecting or
# never say hello, from many ports of one machine, do not keep a real joiner out.
# Usage: loopback_test.sh ZB_NET_PEER
source "$(dirname "$0")/lib.sh"
PEER=$1
base=$((40000 + ($$ % 5000) * 4))

# A match, and the refusals while its host waits and while it plays.
start_peer host "$PEER" --host "$base" --code ABCDEF --rounds 3 --record "$NET_TMP/host.zbr"
sleep 0.3
start_peer wrong "$PEER" --join "127.0.0.1:$base" ABCDEG
start_peer version "$PEER" --join "127.0.0.1:$base" ABCDEF --version other
wait_peer wrong 10
wait_peer version 10
expect_exit wrong 4
expect_line wrong err "refused the join code ABCDEG"
expect_line host out "wrong join code"
expect_exit version 4
expect_line version err "runs version test (protocol 2), this game is version other (protocol 2)"
expect_line host out "it runs version other (protocol 2), this game test (protocol 2)"
start_peer join "$PEER" --join "127.0.0.1:$base" ABCDEF --record "$NET_TMP/join.zbr" --paced
sleep 1
start_peer third "$PEER" --join "127.0.0.1:$base" ABCDEF
wait_peer third 10
expect_exit third 4
expect_line third err "already has a player"
expect_line host out "a player has already joined"
wait_peer host 120
wait_peer join 120
expect_exit host 0
expect_exit join 0
expect_same_match host join
expect_line join out "the other player ended the match (Alt+Q)"
echo "match: $(result_of host | cut -c1-60)..."
# The computer's keys of a round's last ticks reach neither side's panel: each stood until a
# space pressed at it (300 ms on the host, 450 ms on the joiner) came through.
for side in host join; do
  shortest=$(sed -n 's/^shortest panel \(-\?[0-9]*\) ms$/\1/p' "$NET_TMP/$side.out")
  [ -n "$shortest" ] && [ "$shortest" -ge 300 ] || fail "$side: a panel stood only ${shortest:-?} ms"
done
echo "panels: each stood until a key pressed at it"

# One connect datagram, caught on its way, sent again from four ports of this machine and then
# from a new port every 1.5 seconds; and four connections that never say hello. A real joiner after
# them plays its match.
catch_port=$((base + 7))
timeout 8 python3 -c "
import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(('127.0.0.1', $catch_port))
s.settimeout(7)
open('$NET_TMP/connect.bin', 'wb').write(s.recvfrom(2048)[0])" &
catcher=$!
sleep 0.2
start_peer caught "$PEER" --join "127.0.0.1:$catch_port" ABCDEF
wait "$catcher" || fail "no connect datagram caught"
kill -KILL "$PID_caught" 2>/dev/null || true
{ wait "$PID_caught"; } 2>/dev/null || true
start_peer rhost "$PEER" --host $((base + 6)) --code ABCDEF --rounds 1 --paced
sleep 0.3
timeout 10 python3 -c "
import socket, time
data = open('$NET_TMP/connect.bin', 'rb').read()
def send():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.sendto(data, ('127.0.0.1', $((base + 6))))
    return s
kept = [send() for _ in range(4)]
for _ in range(6):
    time.sleep(1.5)
    kept.append(send())" &
replayer=$!
NET_PIDS+=("$replayer")
for i in 1 2 3 4; do start_peer "silent$i" "$PEER" --silent "127.0.0.1:$((base + 6))" 6; done
sleep 0.5
start_peer rjoin "$PEER" --join "127.0.0.1:$((base + 6))" ABCDEF --paced
wait_peer rjoin 60
wait_peer rhost 60
expect_exit rjoin 0
expect_exit rhost 0
expect_same_match rhost rjoin
expect_line rhost out "did not finish connecting within a second"
expect_line rhost out "a newer connection came from that address"
echo "copies of a connect datagram and silent connections: the real joiner played its match"

# Two games that go otherwise (every random number of one side is 1, so a money bag shows there
# from the first ticks) both stop at the first round's end, each with its line and exit code 6,
# also when that round ends on one side long before the other.
start_peer dhost "$PEER" --host $((base + 5)) --code ABCDEF --rounds 20
sleep 0.3
start_peer djoin "$PEER" --join "127.0.0.1:$((base + 5))" ABCDEF --random 1
wait_peer dhost 60
wait_peer djoin 60
expect_exit dhost 6
expect_exit djoin 6
expect_line dhost err "differ"
expect_line djoin err "differ"
echo "games that differ: both stopped with exit code 6"

# Ctrl-Break on one side ends both with 255; a person leaving one side ends the other at once.
start_peer bhost "$PEER" --host $((base + 3)) --code ABCDEF --rounds 20
start_peer lhost "$PEER" --host $((base + 4)) --code ABCDEF --paced --rounds 20
sleep 0.3
start_peer bjoin "$PEER" --join "127.0.0.1:$((base + 3))" ABCDEF --break-at 300
start_peer ljoin "$PEER" --join "127.0.0.1:$((base + 4))" ABCDEF --paced --leave-at 100
wait_peer bhost 60
wait_peer bjoin 60
expect_exit bhost 255
expect_exit bjoin 255
expect_same_match bhost bjoin
expect_line bhost out "the other player ended the match (Ctrl+Break)"
wait_peer ljoin 30
wait_peer lhost 5
expect_exit lhost 5
expect_line lhost err "the other player left the match"
echo "Ctrl-Break: both ended with 255; a side left: the other ended at once with exit code 5"

# Faults, each in a paced match of its own, side by side.
start_peer khost "$PEER" --host $((base + 1)) --code ABCDEF --paced --rounds 20
start_peer shost "$PEER" --host $((base + 2)) --code ABCDEF --paced --rounds 3 --record "$NET_TMP/shost.zbr"
sleep 0.3
start_peer kjoin "$PEER" --join "127.0.0.1:$((base + 1))" ABCDEF --paced
start_peer sjoin "$PEER" --join "127.0.0.1:$((base + 2))" ABCDEF --paced --record "$NET_TMP/sjoin.zbr"
sleep 3
kill -KILL "$PID_kjoin"
{ wait "$PID_kjoin"; } 2>/dev/null || true
kill -STOP "$PID_sjoin"
sleep 3
kill -CONT "$PID_sjoin"
started=$(date +%s%N)
wait_peer khost 30
expect_exit khost 5
expect_line khost err "no word from the other player for 10 seconds"
expect_line khost out "waiting for the other player"
# It says so at 10 s and ends then, not seconds later.
ended=$(( ($(date +%s%N) - started) / 1000000 + 3000 ))
[ "$ended" -lt 11500 ] || fail "the killed side's partner ended $ended ms after the kill"
echo "killed side: the other ended after $ended ms with exit code 5"
wait_peer shost 120
wait_peer sjoin 120
expect_exit shost 0
expect_exit sjoin 0
expect_line shost out "waiting for the other player"
expect_same_match shost sjoin
echo "stopped side: resumed, and the match ended alike"
