#!/usr/bin/env bash
# The web build's server (tools/serve_web.py): by default it listens on 127.0.0.1 only and prints
# that address; with --lan it listens on every address of the machine and prints 127.0.0.1's
# address first, then one for each interface that is up (not one that is down, nor the loopback
# again), and the page comes through each. Both run in a network namespace of the test's own with
# a virtual cable's two ends in it, so no traffic leaves it; without one (neither root nor user namespaces)
# only the default is tried, on this machine's loopback.
#   serve_web_test.sh PATH/TO/tools/serve_web.py
set -euo pipefail
serve=${1:?usage: serve_web_test.sh PATH/TO/serve_web.py}
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

scratch=$(mktemp -d)
server=""
cleanup() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
mkdir "$scratch/site"
echo '<p>the page</p>' >"$scratch/site/index.html"

# The body at address $1, or nothing; no proxy of the environment's is asked.
fetch() {
  python3 - "$1" <<'PY' 2>/dev/null || true
import sys, urllib.request
opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
print(opener.open(sys.argv[1], timeout=5).read().decode(), end="")
PY
}

# Starts the server with the arguments given and waits (at most 10 s) for its first $1 lines of
# output; sets PORT and LINES (the address lines) and LISTENING (the addresses it listens on, as
# /proc/net/tcp gives them: 0100007F for 127.0.0.1, 00000000 for every address).
start_server() {
  local count=$1
  shift
  python3 "$serve" --port 0 "$@" "$scratch/site" >"$scratch/out" 2>"$scratch/err" &
  server=$!
  local deadline=$((SECONDS + 10))
  until [ "$(wc -l <"$scratch/out")" -ge "$count" ]; do
    kill -0 "$server" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ] || {
      fail "the server ($*) printed: $(cat "$scratch/out" "$scratch/err")"
      return 1
    }
    sleep 0.05
  done
  LINES=$(cat "$scratch/out")
  PORT=$(head -n 1 "$scratch/out" | sed -n 's|^http://127\.0\.0\.1:\([0-9]*\)/$|\1|p')
  [ -n "$PORT" ] || { fail "the first line is not 127.0.0.1's address: $LINES"; return 1; }
  local hex
  hex=$(printf '%04X' "$PORT")
  LISTENING=$(awk -v port="$hex" '$4 == "0A" { split($2, a, ":"); if (a[2] == port) print a[1] }' /proc/net/tcp)
}

stop_server() {
  kill "$server" 2>/dev/null || true
  wait "$server" 2>/dev/null || true
  server=""
}

check_default() {
  start_server 1 || return 0
  [ "$(wc -l <<<"$LINES")" -eq 1 ] || fail "by default the server printed more than its address: $LINES"
  [ "$LISTENING" = 0100007F ] || fail "by default the server listens on '$LISTENING', not 127.0.0.1 alone"
  [ "$(fetch "http://127.0.0.1:$PORT/")" = '<p>the page</p>' ] || fail "no page through 127.0.0.1 by default"
  if [ -n "${1:-}" ]; then
    [ -z "$(fetch "http://$1:$PORT/")" ] || fail "by default the page comes through $1"
  fi
  stop_server
}

if [ "${2:-}" = --inside ]; then
  # In the namespace: the loopback, and the two ends of a virtual cable, each with an address,
  # one end up and the other down.
  ip link set lo up &&
    ip link add zb-up type veth peer name zb-down &&
    ip addr add 10.213.7.1/24 dev zb-up && ip link set zb-up up &&
    ip addr add 10.213.8.1/24 dev zb-down || { echo "FAIL: could not make the namespace's interfaces"; exit 1; }
  check_default 10.213.7.1
  if start_server 2 --lan --announce; then
    sleep 0.2  # a third line, were there one
    [ "$(cat "$scratch/out")" = "http://127.0.0.1:$PORT/
http://10.213.7.1:$PORT/" ] || fail "with --lan the server printed: $(cat "$scratch/out")"
    [ "$LISTENING" = 00000000 ] || fail "with --lan the server listens on '$LISTENING', not every address"
    for address in 127.0.0.1 10.213.7.1; do
      [ "$(fetch "http://$address:$PORT/")" = '<p>the page</p>' ] || fail "with --lan no page through $address"
    done
    grep -q 'every address of this machine' "$scratch/err" || fail "with --lan it did not say where it serves: $(cat "$scratch/err")"
    grep -q 'HTTPS' "$scratch/err" || fail "with --lan it did not say that installing needs HTTPS"
    stop_server
  fi
  exit "$((failures > 0))"
fi

for unshare in "unshare --net" "unshare --map-root-user --net"; do
  # shellcheck disable=SC2086
  if $unshare true 2>/dev/null; then
    # shellcheck disable=SC2086
    $unshare bash "$0" "$serve" --inside || failures=$((failures + 1))
    [ "$failures" -eq 0 ] && echo "serve_web.py: 127.0.0.1 by default, every address with --lan, each printed"
    exit "$((failures > 0))"
  fi
done
echo "no network namespace here (needs root or user namespaces): --lan is not tried"
check_default
[ "$failures" -eq 0 ] && echo "serve_web.py: 127.0.0.1 by default"
[ "$failures" -eq 0 ]
