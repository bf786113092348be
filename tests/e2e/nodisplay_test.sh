#!/usr/bin/env bash
# With no display the game cannot open its window: exit code 1 and not a word of output, even
# though SDL would fall back to a hidden driver.
source "$(dirname "$0")/lib.sh"
game=${1:?usage: nodisplay_test.sh path/to/zelbarrovantine}

for setting in "DISPLAY=" "DISPLAY=:999" ; do
  out="$E2E_TMP/out" err="$E2E_TMP/err"
  set +e
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER $setting timeout 10 "$game" </dev/null >"$out" 2>"$err"
  code=$?
  set -e
  [ "$code" -eq 1 ] || fail "with $setting: exit code $code, expected 1"
  [ ! -s "$out" ] && [ ! -s "$err" ] || fail "with $setting: the game wrote: $(cat "$out" "$err" | head -c 200)"
done
echo "PASS"
