#!/usr/bin/env bash
# The shared set-up script, as ./play and ./test source it: it leaves the shell options of the
# script that sources it as they were, with and without errexit, nounset and pipefail, and it
# finds a package missing or installed by its status alone.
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

[ "$failures" -eq 0 ] && echo "setup.sh: shell options kept, packages found by status"
[ "$failures" -eq 0 ]
