# Links between two network namespaces with the delay, jitter and loss of a real network, for the
# network tests and the measuring script (root only). This kernel has no netem, so the delay is
# a wirefilter between two taps: namespace A's veth sits on a bridge with tap A, namespace B's on
# another bridge with tap B, a vde hub serves tap A and wirefilter joins the hub to tap B, delaying
# both ways; loss is nftables dropping at random in each namespace's input hook (a drop on
# output would fail the sender's send, which no network does). Addresses are 10.199.N.1 and .2,
# used only inside the namespaces made here. Source after lib.sh: every link made is undone by
# its cleanup, even on failure, and by a watchdog when the test is killed outright; a lab that
# an earlier run left behind all the same is cleared when the next one starts.

# Every name the lab makes carries the pid of the shell that made it (link N of shell P is
# "PxN"), and each link keeps its switch's and filter's ids in a folder of its own under
# LAB_ROOT, with the shell's pid and start time: a lab whose shell is gone is stale.
LAB_ID=$$
LAB_ROOT=/run/zb-netlab
LAB_FILE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/$(basename "${BASH_SOURCE[0]}")
LAB_STARTED=""

# lab_start_time PID: the process's start time (in clock ticks since boot), empty when it is gone.
lab_start_time() {
  local stat fields
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
  stat=${stat##*) }
  read -r -a fields <<<"$stat"
  echo "${fields[19]}"
}

# lab_owner_alive ID: true while the shell that made lab link ID runs.
lab_owner_alive() {
  local id=$1 pid=${1%%x*} owner start
  if [ -s "$LAB_ROOT/$id/owner" ]; then
    read -r owner start <"$LAB_ROOT/$id/owner"
    [ -n "$start" ] && [ "$(lab_start_time "$owner")" = "$start" ]
  else
    kill -0 "$pid" 2>/dev/null
  fi
}

# lab_clear_stale: undoes every lab link, of any run, whose shell is gone: found by its folder, its
# namespaces and its links, so a link cut off half made goes too.
lab_clear_stale() {
  local ids=() id dir name
  for dir in "$LAB_ROOT"/*/; do
    if [ -d "$dir" ]; then ids+=("$(basename "$dir")"); fi
  done
  while read -r name _; do
    if [[ $name =~ ^zb([0-9]+x[0-9]+)[abf]$ ]]; then ids+=("${BASH_REMATCH[1]}"); fi
  done < <(ip netns list 2>/dev/null)
  while read -r name; do
    if [[ $name =~ ^z[vtb][abf]([0-9]+x[0-9]+)$ ]]; then ids+=("${BASH_REMATCH[1]}"); fi
  done < <(ip -o link show 2>/dev/null | awk -F': ' '{ sub(/@.*/, "", $2); print $2 }')
  [ "${#ids[@]}" -gt 0 ] || return 0
  for id in $(printf '%s\n' "${ids[@]}" | sort -u); do
    lab_owner_alive "$id" && continue
    echo "clearing lab link $id, left behind by a run that has ended"
    lab_unlink_id "$id" || true  # its kills of what already ended may fail
  done
}

# lab_start: once per shell, before its first link: clears stale labs and starts the watchdog.
# ctest ends a test that overruns its time with SIGKILL to the test's process group, which no
# trap sees, while the switch and the filter, in sessions of their own, would live on: the
# watchdog, in a session of its own too, clears the lab (and the shell's temporary folder) once
# the shell is gone, whichever way it went.
lab_start() {
  LAB_STARTED=1
  mkdir -p "$LAB_ROOT"
  lab_clear_stale
  setsid -f bash -c 'source "$1"
    while [ "$(lab_start_time "$2")" = "$3" ]; do sleep 0.5; done
    lab_clear_stale
    rm -rf "$4"' lab-watchdog "$LAB_FILE" "$$" "$(lab_start_time $$)" "$NET_TMP" </dev/null >/dev/null 2>&1
}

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
  [ -n "$LAB_STARTED" ] || lab_start
  local id="${LAB_ID}x$n"
  local a="zb${id}a" b="zb${id}b" dir="$LAB_ROOT/$id"
  # The owner first: whatever is made after it, the cleanup finds.
  mkdir -p "$dir"
  echo "$LAB_ID $(lab_start_time "$LAB_ID")" >"$dir/owner"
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

# lab_unlink N: undoes this shell's link N.
lab_unlink() { lab_unlink_id "${LAB_ID}x$1"; }

# lab_unlink_id ID: ends the processes in the link's namespaces and its switch and filter, by
# their ids, and deletes what lab_link made.
lab_unlink_id() {
  local id=$1 dir="$LAB_ROOT/$1"
  local group="" vde="" i side pid
  # Side f is a third namespace a test may put on a link's bridge (a forger's).
  for side in a b f; do
    for pid in $(ip netns pids "zb$id$side" 2>/dev/null); do
      kill -CONT "$pid" 2>/dev/null
      kill -KILL "$pid" 2>/dev/null
    done
  done
  [ -s "$dir/wf.pgid" ] && group=$(cat "$dir/wf.pgid") && kill -TERM -- "-$group" 2>/dev/null
  [ -s "$dir/vde.pid" ] && vde=$(cat "$dir/vde.pid") && kill -TERM "$vde" 2>/dev/null
  # Gone before the taps go; whatever is left after two seconds is killed.
  for i in $(seq 20); do
    { [ -n "$group" ] && kill -0 -- "-$group" 2>/dev/null; } || { [ -n "$vde" ] && kill -0 "$vde" 2>/dev/null; } || break
    sleep 0.1
  done
  [ -n "$group" ] && kill -KILL -- "-$group" 2>/dev/null
  [ -n "$vde" ] && kill -KILL "$vde" 2>/dev/null
  for side in a b f; do
    ip link del "zv$side$id" 2>/dev/null
    ip link del "zt$side$id" 2>/dev/null
    ip link del "zb$side$id" 2>/dev/null
    ip netns del "zb$id$side" 2>/dev/null
  done
  rm -rf "$dir"
  return 0
}
