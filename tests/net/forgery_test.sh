# Forged datagrams on the link do not end or stall a match. Two headless peers play three rounds
# between two network namespaces while a forger in a third namespace on the same link (its bridge
# floods every frame, so the forger sees the peers' datagrams) sends datagrams with the joiner's
# address and port to the host and with the host's to the joiner: random bodies at 2,000 a second
# each way, and copies of the latest real transport header each way followed by random transport
# commands (disconnects among them) at 200 a second. The match ends as the same match without
# the forger ends beside it, alike on both sides, with equal replays. Root only: otherwise
# skipped, with one line.
# Usage: forgery_test.sh ZB_NET_PEER
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/netlab.sh"
lab_need_root
PEER=$1
port=47474
seed=20240517

# The reference match: the same seed on a link of its own, with no forger.
lab_link 0 0 0 0
start_peer href ip netns exec "$LAB_A" "$PEER" --host "$port" --code ABCDEF --paced --rounds 3 --seed "$seed"
sleep 0.2
start_peer jref ip netns exec "$LAB_B" "$PEER" --join "$LAB_ADDR_A:$port" ABCDEF --paced --seed "$seed"

lab_link 1 0 0 0
id="${LAB_ID}x1"
forger="zb${id}f"
NET_CLEANUPS+=("ip link del zvf$id; ip netns del $forger")
ip netns add "$forger"
ip link add "zvf$id" type veth peer name "zpf$id"
ip link set "zpf$id" netns "$forger"
ip link set "zvf$id" master "zba$id"
ip link set "zvf$id" up
ip -n "$forger" link set lo up
ip -n "$forger" addr add "10.199.1.3/24" dev "zpf$id"
ip -n "$forger" link set "zpf$id" up
# A bridge that learns no port's addresses floods every frame to every port, as a hub does.
for dev in "zva$id" "zta$id" "zvf$id"; do
  ip link set dev "$dev" type bridge_slave learning off
done
ip link set "zba$id" type bridge fdb_flush

start_peer host ip netns exec "$LAB_A" "$PEER" --host "$port" --code ABCDEF --paced --rounds 3 --seed "$seed" \
  --record "$NET_TMP/host.zbr" --stats "$NET_TMP/host.stats"
start_peer forger ip netns exec "$forger" timeout 200 python3 "$(dirname "$0")/forge.py" "zpf$id" \
  "$LAB_ADDR_A" "$port" "$LAB_ADDR_B" 2000 200 180 "$NET_TMP/stop"
sleep 0.2
start_peer join ip netns exec "$LAB_B" "$PEER" --join "$LAB_ADDR_A:$port" ABCDEF --paced --seed "$seed" \
  --record "$NET_TMP/join.zbr" --stats "$NET_TMP/join.stats"

wait_peer join 150
wait_peer host 30
touch "$NET_TMP/stop"
wait_peer forger 10
expect_exit join 0
wait_peer href 150
wait_peer jref 30
forged=$(cat "$NET_TMP/forger.out")
expect_exit host 0
expect_exit join 0
expect_same_match host join
expect_exit href 0
expect_exit jref 0
expect_same_match href jref
[ "$(result_of host)" = "$(result_of href)" ] ||
  fail "the match with the forger went otherwise than the one without it: '$(result_of host)', '$(result_of href)'; $forged"

# The forger did send, and its datagrams did reach both peers' sockets.
read -r randoms copies <<<"$(sed -E 's/^forger: ([0-9]+) random bodies, ([0-9]+) header copies.*/\1 \2/' <<<"$forged")"
[ "${randoms:-0}" -ge 20000 ] && [ "${copies:-0}" -ge 2000 ] || fail "the forger sent too little: $forged"
received() { grep '^packets_received ' "$NET_TMP/$1.stats" | cut -d' ' -f2; }
sent() { grep '^packets_sent ' "$NET_TMP/$1.stats" | cut -d' ' -f2; }
for side in host join; do
  other="join"
  [ "$side" = join ] && other=host
  extra=$(( $(received "$side") - $(sent "$other") ))
  [ "$extra" -ge $(( (randoms + copies) / 4 )) ] ||
    fail "$side received only $extra datagrams beside the other side's: the forgeries did not reach it; $forged"
  echo "$side: $extra datagrams beside the other side's"
done
echo "$forged"
echo "the match went on and ended as the one without the forger: $(result_of host | cut -d' ' -f1-4)"
