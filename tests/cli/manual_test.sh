#!/usr/bin/env bash
# The manual page as the build writes it: man renders it without a warning, and its OPTIONS
# section has an entry for each option this build's help shows, in the table's order.
#
#   tests/cli/manual_test.sh MANUAL ZB_OPTIONS    (MANUAL: the build's zelbarrovantine.6)
set -euo pipefail
manual=${1:?usage: manual_test.sh MANUAL ZB_OPTIONS} options=${2:?usage: manual_test.sh MANUAL ZB_OPTIONS}
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v man >/dev/null || { echo "SKIP: no man"; exit 77; }

warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 "$manual" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page renders with warnings: $warnings"

# The entries' first lines, as man shows them: "       --computer rider", "       -h, --help".
shown=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l -Tutf8 "$manual" 2>/dev/null | sed 's/\x1b\[[0-9;]*m//g; s/.\x08//g' |
  sed -n '/^OPTIONS$/,/^[A-Z]/p' | sed -nE 's/^ {7}(-[a-z], )?(--[a-z]+)( .*)?$/\2/p')
expected=$("$options" names)
[ -n "$expected" ] || fail "zb_options names printed nothing"
[ "$shown" = "$expected" ] || fail "the manual's options are not the table's: $(echo $shown) against $(echo $expected)"
echo "PASS"
