#!/usr/bin/env bash
# The shared set-up script, as ./play and ./test source it: it leaves the shell options of the
# script that sources it as they were, with and without errexit, nounset and pipefail, it finds a
# package missing or installed by its status alone, and a long step (zb_step) says what it does
# and its progress, keeps the step's output to its log when it works, and on a failure shows the
# failed part and ends with one line naming the step and the log, under every one of those options;
# and the Windows build (windows.sh) shows its steps in the same way.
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

# The Windows build (windows.sh, beside setup.sh) shows its steps and their progress the same way:
# SDL2's configure, build and install once, then the game's; cmake and SDL2's source stand in.
mkdir -p "$scratch/windows/sdl2-source/debian"
echo "SDL's licence" >"$scratch/windows/sdl2-source/LICENSE.txt"
echo "Upstream-Name: SDL" >"$scratch/windows/sdl2-source/debian/copyright"
# shellcheck disable=SC2016
out=$(bash -c 'set -e -u -o pipefail; source "$1"; source "$(dirname "$1")/windows.sh"; cd "$2"
  zb_fetch_sdl2_source() { echo "$PWD/sdl2-source"; }
  cmake() {
    case $1 in
      --build) echo "[1/2] Building C object"; [ "$2" = "$ZB_WINDOWS_DIR/sdl2-build" ] && sleep 6; echo "[2/2] Linking" ;;
      --install) mkdir -p "$ZB_SDL2_PREFIX" ;;
    esac
  }
  zb_build_windows build/windows/game
  echo "status $?"
  zb_build_windows build/windows/game
  echo "status $?"' sourcing "$setup" "$scratch/windows" 2>&1 | sed -E 's/[0-9]+ s( |$)/N s\1/')
expected="SDL2 2.26.5+dfsg-1 for Windows is built once, from Debian's source package libsdl2:
Configuring SDL2 for Windows (build/windows/sdl2-build)...
  done in N s
Building SDL2 for Windows (build/windows/sdl2-build)...
  N s  [1/2] Building C object
  done in N s
Installing SDL2 for Windows (build/windows/sdl2-2.26.5+dfsg-1)...
  done in N s
Configuring the Windows build (build/windows/game)...
  done in N s
Building the game for Windows (build/windows/game)...
  done in N s
status 0
Configuring the Windows build (build/windows/game)...
  done in N s
Building the game for Windows (build/windows/game)...
  done in N s
status 0"
[ "$out" = "$expected" ] || fail "the Windows build said:
$out"
grep -q "SDL's licence" "$scratch/windows/build/windows/sdl2-2.26.5+dfsg-1/LICENSE-SDL2.txt" 2>/dev/null ||
  fail "the Windows build did not write SDL2's licence beside it"

[ "$failures" -eq 0 ] && echo "setup.sh: shell options kept, packages found by status, steps shown, also the Windows build's"
[ "$failures" -eq 0 ]
