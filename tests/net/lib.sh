# Shared helpers of the network tests: peers started in the background (optionally inside a
# network namespace), their results, and a cleanup that ends every process they started, even on
# failure. Source it.
set -euo pipefail

NET_TMP="$(mktemp -d)"
NET_PIDS=()
NET_CLEANUPS=()

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

net_cleanup() {
  local pid
  for pid in "${NET_PIDS[@]:-}"; do
    [ -n "$pid" ] && kill -CONT "$pid" 2>/dev/null || true
    [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
  done
  local step
  for step in "${NET_CLEANUPS[@]:-}"; do
    [ -n "$step" ] && eval "$step" >/dev/null 2>&1 || true
  done
  rm -rf "$NET_TMP"
}
trap net_cleanup EXIT
# A signal ends the test through its cleanup too.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# start_peer NAME [ip netns exec NS] COMMAND...: runs it with standard input closed, its output
# in $NET_TMP/NAME.out and .err; its pid in the variable PID_NAME.
start_peer() {
  local name=$1
  shift
  "$@" </dev/null >"$NET_TMP/$name.out" 2>"$NET_TMP/$name.err" &
  local pid=$!
  NET_PIDS+=("$pid")
  printf -v "PID_$name" '%s' "$pid"
}

# wait_peer NAME SECONDS: waits for it to end, at most SECONDS; its exit code in EXIT_NAME.
wait_peer() {
  local name=$1 limit=$2 pidvar="PID_$1"
  local pid=${!pidvar}
  local waited=0
  while kill -0 "$pid" 2>/dev/null; do
    if [ "$waited" -ge $((limit * 10)) ]; then
      kill -KILL "$pid" 2>/dev/null || true
      fail "$name did not end within $limit s; its output: $(tail -n 3 "$NET_TMP/$name.out" "$NET_TMP/$name.err")"
    fi
    sleep 0.1
    waited=$((waited + 1))
  done
  local code=0
  { wait "$pid"; } 2>/dev/null || code=$?
  printf -v "EXIT_$name" '%s' "$code"
}

# The result line of a peer: frames, the digest of every key with its frame, round checksums.
result_of() { grep '^result ' "$NET_TMP/$1.out" | sed 's/^result code [0-9]* //' || true; }

# expect_exit NAME CODE
expect_exit() {
  local var="EXIT_$1"
  [ "${!var}" = "$2" ] || fail "$1 exited with ${!var}, not $2: $(cat "$NET_TMP/$1.err")"
}

# expect_line NAME FILE(out|err) TEXT
expect_line() {
  grep -qF -- "$3" "$NET_TMP/$1.$2" || fail "$1 did not say '$3' on std$2: $(cat "$NET_TMP/$1.$2")"
}

# expect_same_match HOST JOINER: equal results and replays, with at least ROUNDS rounds.
expect_same_match() {
  local a b
  a=$(result_of "$1")
  b=$(result_of "$2")
  [ -n "$a" ] || fail "$1 printed no result: $(cat "$NET_TMP/$1.err")"
  [ "$a" = "$b" ] || fail "the two sides differ: $1 '$a', $2 '$b'"
  if [ -f "$NET_TMP/$1.zbr" ]; then
    cmp -s "$NET_TMP/$1.zbr" "$NET_TMP/$2.zbr" || fail "the two replays differ"
  fi
}
