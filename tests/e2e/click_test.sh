#!/usr/bin/env bash
# The money bag's click through a real SDL audio device whose clock is not the system's: SDL's disk
# driver, which writes the stream to a file at a pace of its own, about half a per cent fast, and
# told to wait 20 ms a buffer, over 5 % fast. The desktop host plays clicks at the game's pace (a
# tone on at a tick, off at the next tick's start, 15 ms later), idle, with every core kept busy
# by other processes, on the fast device, and with clicks far enough apart that the speaker's
# audio thread sleeps between them (each click then wakes it): every click comes out as long as the host had it
# on, to within a millisecond (and the device's drift), and so 600 to 1000 samples long (12.5 to
# 21 ms at 48 kHz) whenever its tick was: never cut to the buffer's 1024 samples. A tick that a
# busy system stretched makes a longer click, as it would in the game.
source "$(dirname "$0")/lib.sh"
probe=${2:?usage: click_test.sh path/to/zelbarrovantine path/to/host_probe}
start_xvfb

load_pids=()
stop_load() {
  local pid
  for pid in "${load_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${load_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  load_pids=()
}
trap 'stop_load; cleanup' EXIT

for setting in "idle" "every core busy" "a device 5 % fast" "asleep between clicks"; do
  clicks=12
  spacing=()
  [ "$setting" = "asleep between clicks" ] && clicks=4 && spacing=(100)
  delay=()
  [ "$setting" = "a device 5 % fast" ] && delay=(SDL_DISKAUDIODELAY=20)
  if [ "$setting" = "every core busy" ]; then
    for _ in $(seq "$(nproc)"); do
      (while :; do :; done) &
      load_pids+=($!)
    done
  fi
  audio="$E2E_TMP/audio.raw"
  rm -f "$audio"
  start_game env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio" "${delay[@]}" "$probe" clicks "$clicks" "${spacing[@]}"
  wait_exit 30
  expect_code 0
  stop_load
  [ -s "$audio" ] || fail "$setting: the disk driver wrote nothing"
  # The stream is 16-bit mono at 48 kHz: a click is a run of samples that are not silent.
  verdict=$(python3 - "$audio" "$clicks" "$GAME_OUT" <<'PY'
import array, sys
samples = array.array("h")
with open(sys.argv[1], "rb") as f:
    samples.frombytes(f.read())
runs, start = [], None
for i, s in enumerate(samples):
    if s != 0 and start is None:
        start = i
    elif s == 0 and start is not None:
        runs.append(i - start)
        start = None
if start is not None:
    runs.append(len(samples) - start)
with open(sys.argv[3]) as f:
    ticks = [int(v) for v in f.read().split()]
if len(runs) != int(sys.argv[2]) or len(ticks) != len(runs):
    print("FAIL %d clicks in the stream, %d played: %s" % (len(runs), len(ticks), runs))
    sys.exit()
for run, tick in zip(runs, ticks):
    wanted = tick * 48000 / 1e6
    # A device that runs by per cent fast or slow plays each millisecond in more or fewer samples.
    if abs(run - wanted) > 48 + 0.06 * wanted or (tick <= 20000 and not 600 <= run <= 1000):
        print("FAIL a click of %d samples for a tone on %.1f ms; all: %s" % (run, tick / 1000, runs))
        sys.exit()
print("click lengths %s (ticks %s ms)" % (" ".join(map(str, runs)),
                                          " ".join("%.1f" % (t / 1000) for t in ticks)))
PY
)
  case "$verdict" in FAIL*) fail "$setting: ${verdict#FAIL }" ;; esac
  echo "$setting: $verdict"
done
echo "PASS"
