#!/bin/bash
# The real match server on loopback: ENet and WebSocket players meet by a code, their messages
# are relayed, the wrong and the third are refused, a flooder is cut off while the other match
# goes on, /status counts them; then the server stops on SIGTERM with its goodbye.
set -u
server=$1 client=$2
log=$(mktemp)
pid=
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -f "$log"' EXIT
# A port of its own, out of the range the network play tests take; another if it is in use.
for _ in 1 2 3 4 5; do
  port=$((32000 + RANDOM % 2000))
  "$server" --port "$port" --rate 100 2>"$log" &
  pid=$!
  for _ in $(seq 50); do grep -q listening "$log" && break; kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  grep -q listening "$log" && break
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
done
grep -q listening "$log" || { echo "the server did not start:"; cat "$log"; exit 1; }
timeout 60 "$client" "$port"
status=$?
kill -TERM "$pid"
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "the server did not stop on SIGTERM"; status=1; fi
echo "--- the server's log:"; cat "$log"
grep -q "cut off 127.0.0.1: too many messages" "$log" || { echo "no line for the flood"; status=1; }
exit "$status"
