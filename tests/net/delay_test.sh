# The input delay changes only at a round's end that both sides know, to what the host chose
# there: two headless peers on loopback, the joiner through a link with no delay while they meet
# (the first delay is the least, 2 frames) and 25 ms each way from then on (the host chooses 3
# frames or more at the first round's end). Both sides play with the host's delay in every round, and the
# match ends alike on both, with equal replays.
# Usage: delay_test.sh ZB_NET_PEER
source "$(dirname "$0")/lib.sh"
PEER=$1
# Two UDP ports free now, as the system picks them.
read -r host_port link_port < <(python3 -c "
import socket
a, b = socket.socket(socket.AF_INET, socket.SOCK_DGRAM), socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
a.bind(('127.0.0.1', 0)); b.bind(('127.0.0.1', 0))
print(a.getsockname()[1], b.getsockname()[1])")

start_peer host "$PEER" --host "$host_port" --code ABCDEF --rounds 3 --paced --record "$NET_TMP/host.zbr" \
  --stats "$NET_TMP/host.stats"
start_peer link timeout 150 python3 "$(dirname "$0")/slowlink.py" "$link_port" "$host_port" 25 1 140 "$NET_TMP/stop"
sleep 0.3
start_peer join "$PEER" --join "127.0.0.1:$link_port" ABCDEF --paced --record "$NET_TMP/join.zbr" --stats "$NET_TMP/join.stats"
wait_peer host 120
wait_peer join 30
touch "$NET_TMP/stop"
wait_peer link 5
expect_exit host 0
expect_exit join 0
expect_same_match host join

stat() { grep "^$2 " "$NET_TMP/$1.stats" | cut -d' ' -f2; }
[ "$(stat host delay_chosen)" = 2 ] || fail "the host's first delay was $(stat host delay_chosen), not 2"
# 3 frames for the 50 ms round trip; more if a busy machine made some round trips far longer.
[ "$(stat host delay_last)" -ge 3 ] || fail "the host's last delay was $(stat host delay_last), not 3 or more"
for s in delay_chosen delay_last; do
  [ "$(stat join "$s")" = "$(stat host "$s")" ] ||
    fail "the joiner's $s was $(stat join "$s"), the host's $(stat host "$s")"
done
echo "both sides: first delay 2 frames, then $(stat host delay_last); $(result_of host | cut -d' ' -f1-4), alike on both sides"
