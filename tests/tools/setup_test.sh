#!/usr/bin/env bash
# The shared set-up script, as ./play and ./test source it: it leaves the shell options of the
# script that sources it as they were, with and without errexit, nounset and pipefail, it finds a
# package missing or installed by its status alone, and a long step (zb_step) says what it does
# and its progress, keeps the step's output to its log when it works, and on a failure shows the
# failed part and ends with one line naming the step and the log, under every one of those options.
#   setup_test.sh PATH/TO/tools/setup.sh
setup=${1:?usage: setup_test.sh PATH/TO/setup.sh}
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

for options in "+e +u +o pipefail" "-e -u -o pipefail" "-e +u +o pipefail"; do
  # shellcheck disable=SC2086
  result=$(bash -c '
    set '"$options"'
    before="$-|$(set +o)"
    source "$1"
    after="$-|$(set +o)"
    [ "$before" = "$after" ] && echo same || echo changed
  ' sourcing "$setup")
  [ "$result" = same ] || fail "sourcing under set $options changed the shell options ($result)"
done

if command -v dpkg-query >/dev/null 2>&1; then
  for options in "+e +u +o pipefail" "-e -u -o pipefail"; do
    # shellcheck disable=SC2086
    missing=$(bash -c 'set '"$options"'; source "$1"; zb_missing_packages bash zb-no-such-package' sourcing "$setup")
    [ "$missing" = zb-no-such-package ] || fail "under set $options: missing packages '$missing'"
  done
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for options in "+e +u +o pipefail" "-e -u -o pipefail"; do
  # shellcheck disable=SC2016
  out=$(bash -c 'set '"$options"'; source "$1"; cd "$2"
    zb_step "Building it" ok.log bash -c "echo \"[1/2] first\"; sleep 6; echo \"[2/2] second\"; echo quiet"
    echo "status $?"
    zb_step "Building that" bad.log bash -c "echo \"[1/2] one\"; echo \"FAILED: two\"; echo \"error: why\"; exit 3" ||
      echo "status $?"' sourcing "$setup" "$scratch" 2>&1 | sed -E 's/[0-9]+ s( |$)/N s\1/')
  expected="Building it...
  N s  [1/2] first
  done in N s
status 0
Building that...
FAILED: two
error: why
Building that failed (status 3); the whole log: bad.log
status 3"
  [ "$out" = "$expected" ] || fail "under set $options zb_step said:
$out"
  grep -q quiet "$scratch/ok.log" || fail "under set $options the step's output is not in its log"
done

[ "$failures" -eq 0 ] && echo "setup.sh: shell options kept, packages found by status, steps shown"
[ "$failures" -eq 0 ]
