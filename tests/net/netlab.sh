# Links between two network namespaces with the delay, jitter and loss of a real network, for the
# network tests and the measuring script (root only). This kernel has no netem, so the delay is
# a wirefilter between two taps: namespace A's veth sits on a bridge with tap A, namespace B's on
# another bridge with tap B, a vde hub serves tap A and wirefilter joins the hub to tap B, delaying
# both ways; loss is nftables dropping at random in each namespace's input hook (a drop on
# output would fail the sender's send, which no network does). Addresses are 10.199.N.1 and .2,
# used only inside the namespaces made here. Source after lib.sh: every link made is undone by
# its cleanup, even on failure.

LAB_ID=$(( $$ % 10000 ))

# lab_need_root: ends the calling test as skipped, with one line, when not root or tools lack.
lab_need_root() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: the namespace tests need root"
    exit 77
  fi
  local tool
  for tool in ip nft vde_switch wirefilter; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
  done
}

# lab_link N DELAY_MS JITTER_MS LOSS_PERCENT: namespaces zbN${id}a / b joined as above; sets
# LAB_A and LAB_B (the namespaces), LAB_ADDR_A and LAB_ADDR_B, and LAB_VETH_A (the root side of
# A's veth, for taking the link down).
lab_link() {
  local n=$1 delay=$2 jitter=$3 loss=$4
  local id="$LAB_ID$n"
  local a="zb${id}a" b="zb${id}b" dir="$NET_TMP/lab$n"
  mkdir -p "$dir"
  LAB_A=$a LAB_B=$b LAB_ADDR_A="10.199.$n.1" LAB_ADDR_B="10.199.$n.2" LAB_VETH_A="zva$id"
  NET_CLEANUPS+=("lab_unlink $n")
  ip netns add "$a"
  ip netns add "$b"
  local side ns addr
  for side in a b; do
    [ "$side" = a ] && ns=$a addr=$LAB_ADDR_A || { ns=$b; addr=$LAB_ADDR_B; }
    ip link add "zv$side$id" type veth peer name "zp$side$id"
    ip link set "zp$side$id" netns "$ns"
    ip link add "zb$side$id" type bridge
    ip tuntap add dev "zt$side$id" mode tap
    ip link set "zv$side$id" master "zb$side$id"
    ip link set "zt$side$id" master "zb$side$id"
    ip link set "zv$side$id" up
    ip link set "zt$side$id" up
    ip link set "zb$side$id" up
    ip -n "$ns" link set lo up
    ip -n "$ns" addr add "$addr/24" dev "zp$side$id"
    ip -n "$ns" link set "zp$side$id" up
    if [ "$loss" -gt 0 ]; then
      ip netns exec "$ns" nft add table inet zbloss
      ip netns exec "$ns" nft 'add chain inet zbloss inp { type filter hook input priority 0; }'
      ip netns exec "$ns" nft "add rule inet zbloss inp meta l4proto udp numgen random mod 100 < $loss drop"
    fi
  done
  vde_switch --daemon --hub --tap "zta$id" --sock "$dir/sw" --pidfile "$dir/vde.pid" </dev/null >"$dir/vde.log" 2>&1
  local filter="wirefilter -v $dir/sw:tap://ztb$id"
  [ "$delay" -gt 0 ] && filter="$filter -d $delay+$jitter"
  # In a session of its own, so that its process group (the shell, sleep and wirefilter) ends
  # as one.
  setsid -f sh -c "echo \$\$ > '$dir/wf.pgid'; sleep infinity | $filter" </dev/null >"$dir/wf.log" 2>&1
  local i
  for i in $(seq 50); do
    [ -s "$dir/wf.pgid" ] && [ -s "$dir/vde.pid" ] && break
    sleep 0.1
  done
  # The link is up when a datagram crosses it both ways.
  lab_wait_path "$a" "$b" "$LAB_ADDR_B" || fail "the link $n did not come up: $(cat "$dir"/*.log)"
}

# lab_wait_path NS_FROM NS_TO ADDRESS_TO: true once a UDP datagram from NS_FROM reaches
# ADDRESS_TO in NS_TO and its echo comes back (within 10 s).
lab_wait_path() {
  ip netns exec "$2" timeout 12 python3 -c "
import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.bind(('$3', 9))
s.settimeout(11)
try:
    while True:
        data, peer = s.recvfrom(64)
        s.sendto(data, peer)
except OSError:
    pass" &
  local echo=$!
  local ok=1
  ip netns exec "$1" timeout 11 python3 -c "
import socket, sys
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.settimeout(0.25)
for _ in range(40):
    s.sendto(b'x', ('$3', 9))
    try:
        s.recvfrom(64)
        sys.exit(0)
    except OSError:
        pass
sys.exit(1)" && ok=0
  kill "$echo" 2>/dev/null
  { wait "$echo"; } 2>/dev/null
  return "$ok"
}

# lab_unlink N: stops the link's processes by their ids and deletes what lab_link made.
lab_unlink() {
  local n=$1 id="$LAB_ID$1" dir="$NET_TMP/lab$1"
  local group="" vde="" i
  [ -s "$dir/wf.pgid" ] && group=$(cat "$dir/wf.pgid") && kill -TERM -- "-$group" 2>/dev/null
  [ -s "$dir/vde.pid" ] && vde=$(cat "$dir/vde.pid") && kill -TERM "$vde" 2>/dev/null
  # Gone before the taps go; whatever is left after two seconds is killed.
  for i in $(seq 20); do
    { [ -n "$group" ] && kill -0 -- "-$group" 2>/dev/null; } || { [ -n "$vde" ] && kill -0 "$vde" 2>/dev/null; } || break
    sleep 0.1
  done
  [ -n "$group" ] && kill -KILL -- "-$group" 2>/dev/null
  [ -n "$vde" ] && kill -KILL "$vde" 2>/dev/null
  local side
  for side in a b; do
    ip link del "zv$side$id" 2>/dev/null
    ip link del "zt$side$id" 2>/dev/null
    ip link del "zb$side$id" 2>/dev/null
    ip netns del "zb$id$side" 2>/dev/null
  done
  return 0
}
