#!/usr/bin/env bash
# The Windows build under Wine, in one X server and one Wine prefix of its own (under build/):
# the unit tests cross-built and run by ctest, the pictures tool's check, the .exe end to end
# (tests/windows/e2e_test.sh) and the pause's period measured (Wine's figure: Wine sleeps on Linux
# timers, so this is not Windows' own timer tick).
#   stage.sh WINDOWS_TEST_BUILD [LINUX_GAME]
# The wineserver is started first and kept for the whole stage: started by the first Wine
# program of a ctest run instead, it would hold ctest's output pipes open and the run would hang.
source "$(dirname "$0")/../e2e/lib.sh"
build=${1:?usage: stage.sh WINDOWS_TEST_BUILD [LINUX_GAME]}
linux=${2:-}
root=$(cd "$E2E_DIR/../.." && pwd)
export WINEPREFIX=$root/build/windows/wineprefix WINEDEBUG=-all WINEARCH=win64
export WINEDLLOVERRIDES="mscoree,mshtml="  # no installer dialogs for .NET or the HTML engine
jobs=${ZB_JOBS:-2}

start_xvfb
stop_wine() { wineserver -k 2>/dev/null || true; wineserver -w 2>/dev/null || true; }
trap 'stop_wine; cleanup' EXIT
mkdir -p "$WINEPREFIX"
# A server left by an earlier run serves another X display: end it first.
stop_wine
made_now=true
[ -f "$WINEPREFIX/system.reg" ] && made_now=false
wineserver -p </dev/null >/dev/null 2>&1 || fail "the wineserver did not start"
wineboot -i </dev/null >"$root/build/windows/wineboot.log" 2>&1 || fail "wineboot failed: see build/windows/wineboot.log"
# A prefix made just now starts again on a server of its own, as one made by an earlier run does:
# on the server and desktop that made it, the first window after the unit tests has been seen to
# come only after 10 s, and the end-to-end test waits 10 s for it.
if [ "$made_now" = true ]; then
  stop_wine
  wineserver -p </dev/null >/dev/null 2>&1 || fail "the wineserver did not start again"
  wineboot -i </dev/null >>"$root/build/windows/wineboot.log" 2>&1 || fail "wineboot failed: see build/windows/wineboot.log"
fi
# A program that crashes ends with its report on standard error, not in a dialog that waits.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f </dev/null >/dev/null 2>&1 ||
  fail "could not turn Wine's crash dialog off"

echo "-- unit tests and the pictures check under Wine"
mkdir -p "$build/output"
if ! ZB_TEST_OUTPUT="$build/output" ctest --test-dir "$build" --output-on-failure -j "$jobs" \
       --repeat until-pass:2 </dev/null >"$build/ctest.log" 2>&1; then
  grep -E -A 40 '(Failed|Exception|Timeout|Not Run)' "$build/ctest.log" | head -n 200 >&2
  fail "tests under Wine failed; the whole log: $build/ctest.log"
fi
tail -n 3 "$build/ctest.log"

echo "-- the .exe end to end"
bash "$E2E_DIR/../windows/e2e_test.sh" "$build/zelbarrovantine.exe" "$linux" </dev/null || exit 1

echo "-- the pause under Wine"
wine "$build/pace_probe.exe" pause 1000 </dev/null 2>/dev/null | python3 -c '
import statistics, sys
ms = sorted(int(line) / 1000 for line in sys.stdin if line.strip().isdigit())
if len(ms) < 900:
    sys.exit("the pace probe gave %d pauses" % len(ms))
p99 = ms[min(len(ms) - 1, int(len(ms) * 0.99))]
print("PauseMs(15) under Wine (Wine\x27s figure, on Linux timers), %d pauses: median %.2f ms, "
      "99th percentile %.2f ms, max %.2f ms" % (len(ms), statistics.median(ms), p99, ms[-1]))
' || fail "the pause could not be measured"
