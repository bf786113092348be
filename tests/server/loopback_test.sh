#!/bin/bash
# The real match server on loopback: ENet and WebSocket players meet by a code, their messages
# are relayed, the wrong and the third are refused, a flooder is cut off while the other match
# goes on, /status counts them; then the server stops on SIGTERM with its goodbye.
set -u
server=$1 client=$2
port=$((47000 + RANDOM % 400))
log=$(mktemp)
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -f "$log"' EXIT
"$server" --port "$port" --rate 100 2>"$log" &
pid=$!
for _ in $(seq 50); do grep -q listening "$log" && break; sleep 0.1; done
grep -q listening "$log" || { echo "the server did not start:"; cat "$log"; exit 1; }
timeout 60 "$client" "$port"
status=$?
kill -TERM "$pid"
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "the server did not stop on SIGTERM"; status=1; fi
echo "--- the server's log:"; cat "$log"
grep -q "cut off 127.0.0.1: too many messages" "$log" || { echo "no line for the flood"; status=1; }
exit "$status"
