# Network play between two network namespaces, as real networks are: delay and jitter from a
# wirefilter, loss from nftables. In each condition a match of three rounds between two headless
# peers at the real pace ends alike on both sides, with equal replays; with 20 +- 5 ms, a side
# killed, a side stopped for 3 s and the link taken down each end or resume as they should. All
# conditions run side by side. Root only: otherwise skipped, with one line.
# Usage: netns_test.sh ZB_NET_PEER
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/netlab.sh"
lab_need_root
PEER=$1
port=47474

# name delay jitter loss
conditions=("plain 0 0 0" "near 20 5 0" "far 60 15 0" "distant 150 30 0" "loss2 0 0 2" "loss10 0 0 10"
            "kill 20 5 0" "stop 20 5 0" "down 20 5 0")
n=0
declare -A HOST_NS JOIN_NS VETH
for condition in "${conditions[@]}"; do
  read -r name delay jitter loss <<<"$condition"
  lab_link "$n" "$delay" "$jitter" "$loss"
  HOST_NS[$name]=$LAB_A JOIN_NS[$name]=$LAB_B VETH[$name]=$LAB_VETH_A
  rounds=3
  [ "$name" = kill ] || [ "$name" = down ] && rounds=20
  start_peer "h$name" ip netns exec "$LAB_A" "$PEER" --host "$port" --code ABCDEF --paced --rounds "$rounds" \
    --record "$NET_TMP/h$name.zbr"
  sleep 0.2
  start_peer "j$name" ip netns exec "$LAB_B" "$PEER" --join "$LAB_ADDR_A:$port" ABCDEF --paced \
    --record "$NET_TMP/j$name.zbr"
  n=$((n + 1))
done

sleep 4
kill -KILL "$PID_jkill"
{ wait "$PID_jkill"; } 2>/dev/null || true
kill -STOP "$PID_jstop"
ip link set "${VETH[down]}" down
sleep 3
kill -CONT "$PID_jstop"

for condition in "${conditions[@]}"; do
  read -r name delay jitter loss <<<"$condition"
  case $name in
    kill)
      wait_peer hkill 30
      expect_exit hkill 5
      expect_line hkill err "no word from the other player for 10 seconds"
      echo "$name: the other side ended after 10 s of silence, exit code 5"
      ;;
    down)
      wait_peer hdown 30
      wait_peer jdown 30
      expect_exit hdown 5
      expect_exit jdown 5
      expect_line jdown out "waiting for the other player"
      echo "$name: both sides ended after 10 s of silence, exit code 5"
      ;;
    *)
      wait_peer "h$name" 240
      wait_peer "j$name" 60
      expect_exit "h$name" 0
      expect_exit "j$name" 0
      expect_same_match "h$name" "j$name"
      [ "$name" = stop ] && expect_line "h$name" out "waiting for the other player"
      echo "$name ($delay +- $jitter ms, $loss% loss): $(result_of "h$name" | cut -d' ' -f1-4), alike on both sides"
      ;;
  esac
done
