#!/usr/bin/env bash
# The match server's systemd unit: systemd reads it without a complaint (systemd-analyze verify),
# it runs the server it names, and its sandbox leaves the service little beyond the network
# (systemd-analyze security, offline, at an exposure of 1.5 or less of 10). No systemd needs to
# run: the unit is read from its file, its server swapped for the one under test.
#   service_test.sh UNIT EXEC SERVER   EXEC: the server's path as the unit writes it
set -euo pipefail
unit=${1:?usage: service_test.sh UNIT EXEC SERVER} exec_path=${2:?} server=$(realpath "${3:?}")
if ! command -v systemd-analyze >/dev/null 2>&1; then
  echo "SKIP: no systemd-analyze (Debian's systemd package)"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

# It starts the server by the path given, with the options of its environment file.
exec_line=$(sed -n 's/^ExecStart=//p' "$unit")
[ "$exec_line" = "$exec_path \$ZB_SERVER_OPTIONS" ] || fail "the unit runs '$exec_line'"
grep -qx 'EnvironmentFile=-/etc/default/zelbarrovantine-server' "$unit" || fail "the unit reads no environment file"
copy="$scratch/zelbarrovantine-server.service"
sed "s|^ExecStart=$exec_path |ExecStart=$server |" "$unit" >"$copy"

"$server" --version >/dev/null || fail "$server does not run"
# verify says what it finds wrong (an unknown key, a bad value) and still ends with 0.
systemd-analyze verify --man=no "$copy" >"$scratch/verify" 2>&1 || fail "systemd-analyze verify: $(cat "$scratch/verify")"
[ ! -s "$scratch/verify" ] || fail "systemd-analyze verify: $(cat "$scratch/verify")"

systemd-analyze security --offline=yes --no-pager --threshold=15 "$copy" >"$scratch/security" 2>&1 ||
  { grep -v '✓' "$scratch/security"; fail "the unit's exposure is above 1.5"; }
grep -v '✓' "$scratch/security"
echo PASS
