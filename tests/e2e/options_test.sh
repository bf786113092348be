#!/usr/bin/env bash
# The program's options as a user meets them: --help and --version print and end with 0 without
# opening a window (in a running X server, and with no display at all); an unknown argument ends
# with 2 and two lines on standard error, the one naming it and the hint to --help, whatever
# bytes it holds (control characters show escaped).
source "$(dirname "$0")/lib.sh"
game=${1:?usage: options_test.sh path/to/zelbarrovantine}
start_xvfb
out="$E2E_TMP/out" err="$E2E_TMP/err"

# Runs the game with the arguments given; sets code.
run() {
  set +e
  timeout 10 "$game" "$@" </dev/null >"$out" 2>"$err"
  code=$?
  set -e
}

for display in "$DISPLAY" ""; do
  DISPLAY=$display run --help
  [ "$code" -eq 0 ] || fail "--help (DISPLAY='$display'): exit code $code"
  grep -q '^Usage: zelbarrovantine' "$out" || fail "--help printed no usage: $(head -c 200 "$out")"
  grep -q 'Exit codes' "$out" && grep -q 'Alt+Q' "$out" || fail "--help lacks the exit codes or controls"
  [ ! -s "$err" ] || fail "--help wrote to standard error: $(head -c 200 "$err")"

  DISPLAY=$display run --version
  [ "$code" -eq 0 ] || fail "--version: exit code $code"
  grep -qxE 'zelbarrovantine [0-9]+\.[0-9]+\.[0-9]+' "$out" && [ "$(wc -l <"$out")" -eq 1 ] ||
    fail "--version printed '$(head -c 200 "$out")'"
  [ ! -s "$err" ] || fail "--version wrote to standard error"
done
xdotool search --name 'Zelbarrovantine' >/dev/null 2>&1 && fail "--help or --version opened a window"

for args in "--frobnicate" "play" "--help --nope"; do
  # shellcheck disable=SC2086
  run $args
  [ "$code" -eq 2 ] || fail "'$args': exit code $code, expected 2"
  [ ! -s "$out" ] || fail "'$args' wrote to standard output"
  [ "$(wc -l <"$err")" -eq 2 ] || fail "'$args': expected two lines on standard error, got: $(cat "$err")"
  last=${args##* }
  head -n 1 "$err" | grep -qF -- "'$last'" || fail "'$args': the error does not name '$last': $(head -n 1 "$err")"
  tail -n 1 "$err" | grep -qF -- "--help" || fail "'$args': no hint to --help: $(tail -n 1 "$err")"
done
xdotool search --name 'Zelbarrovantine' >/dev/null 2>&1 && fail "a refused argument opened a window"

# An argument that would clear the terminal, or break the error into several lines, shows
# escaped: the same two lines, and not one control character on standard error.
for arg in $'\e[2J' $'a\nb' $'--computer=\e[31mred'; do
  run "$arg"
  shown=$(printf %q "$arg")
  [ "$code" -eq 2 ] || fail "$shown: exit code $code, expected 2"
  lines=2  # the error and the hint, or for a wrong rider the error alone
  [ "${arg#--computer=}" != "$arg" ] && lines=1
  [ "$(wc -l <"$err")" -eq "$lines" ] || fail "$shown: expected $lines lines on standard error, got: $(cat -v "$err")"
  ! LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "$err" ||
    fail "$shown: a control character reached standard error: $(cat -v "$err")"
done
run $'\e[2J'
grep -qF "'\x1b[2J'" "$err" || fail "the escape sequence is not shown escaped: $(cat -v "$err")"
echo "PASS"
