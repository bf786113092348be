#!/usr/bin/env bash
# ./play server: builds the match server in build/server (a build of the server alone) and runs it
# in the caller's folder, on 127.0.0.1 only unless --address names another address; it answers
# /status there, passes the caller's options on, and ends on SIGTERM. The tree is a copy of ./play
# and its set-up script whose build is already made: cmake here only records how it was asked and
# puts the server under test where the build would.
#   play_server_test.sh PATH/TO/zelbarrovantine-server PATH/TO/SOURCE_TREE
set -euo pipefail
server_binary=$(realpath "${1:?usage: play_server_test.sh SERVER SOURCE_TREE}")
source_dir=${2:?usage: play_server_test.sh SERVER SOURCE_TREE}
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

scratch=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
tree="$scratch/source tree"
caller="$scratch/a folder of the caller's"
stubs="$scratch/stubs"
mkdir -p "$tree/tools" "$caller/site" "$stubs"
cp "$source_dir/play" "$tree/"
cp "$source_dir/tools/setup.sh" "$tree/tools/"
echo '<p>the page</p>' >"$caller/site/index.html"
cat >"$stubs/cmake" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>"$scratch/cmake.calls"
[ "\$1" = --build ] || exit 0
mkdir -p "\$2" && ln -sf "$server_binary" "\$2/zelbarrovantine-server"
EOF
cat >"$stubs/dpkg-query" <<'EOF'
#!/bin/sh
printf 'install ok installed'
EOF
chmod +x "$stubs/cmake" "$stubs/dpkg-query"
export PATH="$stubs:$PATH"

# The body at address $1, or nothing; no proxy of the environment's is asked.
fetch() {
  python3 - "$1" <<'PY' 2>/dev/null || true
import sys, urllib.request
opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
print(opener.open(sys.argv[1], timeout=5).read().decode(), end="")
PY
}

# The local addresses (as /proc/net gives them: 0100007F for 127.0.0.1) with port $2 in
# /proc/net/$1 (tcp: listening sockets only; udp: every socket).
bound() {
  local hex
  hex=$(printf '%04X' "$2")
  awk -v port="$hex" -v tcp="$([ "$1" = tcp ] && echo 1)" \
    'NR > 1 { split($2, a, ":"); if (a[2] == port && (!tcp || $4 == "0A")) print a[1] }' "/proc/net/$1"
}

# Runs ./play server with the options given, from the caller's folder, until it listens (a port
# of its own, another when that one is taken); sets PORT.
start() {
  local attempt
  for attempt in 1 2 3 4 5; do
    PORT=$((34000 + RANDOM % 2000))
    (cd "$caller" && exec "../source tree/play" server --port "$PORT" "$@") >"$scratch/out" 2>"$scratch/err" &
    pid=$!
    local deadline=$((SECONDS + 10))
    until grep -q listening "$scratch/err"; do
      kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ] || break
      sleep 0.05
    done
    grep -q listening "$scratch/err" && return 0
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=""
  done
  fail "./play server $* did not start: $(cat "$scratch/err")"
  return 1
}

# Ends the server with SIGTERM (sent to ./play's process, which is the server's) and checks it
# went with code 0 after saying so.
stop() {
  kill -TERM "$pid"
  local code=0
  timeout 10 tail --pid="$pid" -f /dev/null || fail "the server did not end on SIGTERM"
  wait "$pid" || code=$?
  pid=""
  [ "$code" -eq 0 ] || fail "after SIGTERM the server ended with $code"
  grep -q 'stopping' "$scratch/err" || fail "the server did not say it stops: $(cat "$scratch/err")"
}

echo "-- by default, on 127.0.0.1 only, the caller's --web folder served"
if start --web site; then
  status=$(fetch "http://127.0.0.1:$PORT/status")
  grep -q '"version"' <<<"$status" || fail "/status answered '$status'"
  [ "$(fetch "http://127.0.0.1:$PORT/")" = '<p>the page</p>' ] || fail "the caller's site/ is not served"
  [ "$(bound tcp "$PORT")" = 0100007F ] || fail "TCP listens on '$(bound tcp "$PORT")', not 127.0.0.1 alone"
  [ "$(bound udp "$PORT")" = 0100007F ] || fail "UDP is bound to '$(bound udp "$PORT")', not 127.0.0.1 alone"
  grep -q "port $PORT of 127.0.0.1" "$scratch/err" || fail "the server's line: $(cat "$scratch/err")"
  stop
fi
# Built alone in build/server of the tree, whatever folder ./play is run from.
grep -qxF -- "-S $tree -B $tree/build/server -G Ninja -DCMAKE_BUILD_TYPE=Release -DZB_TESTS=OFF -DZB_BENCH=OFF -DZB_DESKTOP=OFF -DZB_SERVER=ON" \
  "$scratch/cmake.calls" || fail "configured as: $(cat "$scratch/cmake.calls")"
grep -qxF -- "--build $tree/build/server -j $(nproc) --target zelbarrovantine-server" "$scratch/cmake.calls" ||
  fail "built as: $(cat "$scratch/cmake.calls")"

echo "-- --address from the caller wins"
if start --address 127.0.0.2; then
  [ "$(bound tcp "$PORT")" = 0200007F ] && [ "$(bound udp "$PORT")" = 0200007F ] ||
    fail "with --address 127.0.0.2: TCP '$(bound tcp "$PORT")', UDP '$(bound udp "$PORT")'"
  grep -q '"version"' <<<"$(fetch "http://127.0.0.2:$PORT/status")" || fail "no /status on 127.0.0.2"
  stop
fi

echo "-- the server's own answers and exit codes come through"
set +e
(cd "$caller" && "../source tree/play" server --address 'not an address') >"$scratch/out" 2>"$scratch/err"
code=$?
set -e
[ "$code" -eq 2 ] && grep -qF "'not an address'" "$scratch/err" || fail "a bad --address: code $code, $(cat "$scratch/err")"
(cd "$caller" && "../source tree/play" server --help) >"$scratch/out" 2>/dev/null || fail "--help failed"
grep -q '^Usage: zelbarrovantine-server' "$scratch/out" || fail "--help printed: $(head -n 2 "$scratch/out")"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo PASS
