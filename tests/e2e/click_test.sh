#!/usr/bin/env bash
# The money bag's click through a real SDL audio device whose clock is not the system's: SDL's disk
# driver, which writes the stream to a file at a pace of its own (it runs fast). The desktop host
# plays clicks at the game's pace (a tone on at a tick, off at the next tick's start, 15 ms later),
# idle and with every core kept busy by other processes: every click comes out, 600 to 1000
# samples long (12.5 to 21 ms at 48 kHz), and none is cut to the audio buffer's 1024 samples.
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

clicks=12
for setting in "idle" "every core busy"; do
  if [ "$setting" != idle ]; then
    for _ in $(seq "$(nproc)"); do
      (while :; do :; done) &
      load_pids+=($!)
    done
  fi
  audio="$E2E_TMP/audio.raw"
  rm -f "$audio"
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$audio" start_game "$probe" clicks "$clicks"
  wait_exit 30
  expect_code 0
  stop_load
  [ -s "$audio" ] || fail "$setting: the disk driver wrote nothing"
  # The stream is 16-bit mono: a click is a run of samples that are not silent.
  lengths=$(python3 - "$audio" <<'PY'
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
print(" ".join(str(r) for r in runs))
PY
)
  read -r -a runs <<<"$lengths"
  [ "${#runs[@]}" -eq "$clicks" ] || fail "$setting: ${#runs[@]} clicks in the stream, expected $clicks ($lengths)"
  for length in "${runs[@]}"; do
    [ "$length" -ge 600 ] && [ "$length" -le 1000 ] ||
      fail "$setting: a click $length samples long, expected 600 to 1000 ($lengths)"
  done
  echo "$setting: click lengths $lengths"
done
echo "PASS"
