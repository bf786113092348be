#!/usr/bin/env bash
# The window's picture on X11 as the server shows it. The host alone (host_probe picture) shows
# scenes that each read back whole: a change's last row, two rows whose changes start alike, a
# window unmapped and mapped again at a wait, 200 frames that never wait for the server, and one
# picture for a new size; in memory shared with the server, and without the extension in plain
# memory. Then the game's title, exactly the committed picture: in an IPC namespace of its own
# whose segment number names another segment in the server's, at depth 30 (10-bit levels) with
# and without shared memory, and on the second screen of a display that DISPLAY names.
source "$(dirname "$0")/lib.sh"
game=${1:?usage: picture_test.sh path/to/zelbarrovantine path/to/host_probe}
probe=${2:?usage: picture_test.sh path/to/zelbarrovantine path/to/host_probe}
title="$E2E_DIR/../../docs/title.png"

# Runs the probe's scenes in the X server started last; every scene must be right, and the
# picture's counts line must match $1 (an extended regular expression).
probe_scenes() {
  local out="$E2E_TMP/probe.txt" counts
  timeout 60 "$probe" picture >"$out" 2>"$E2E_TMP/probe-err.txt" ||
    fail "$2: the probe's scenes: $(grep -v '^ok ' "$out" | tr '\n' ';') $(head -c 300 "$E2E_TMP/probe-err.txt")"
  [ "$(grep -c '^ok ' "$out")" -eq 6 ] || fail "$2: not every scene ran: $(tr '\n' ';' <"$out")"
  counts=$(tail -n 1 "$out")
  [[ $counts =~ $1 ]] || fail "$2: the picture's counts: $counts"
}

start_xvfb
probe_scenes '^shared 1 plain 0 waits ([0-9]|[1-9][0-9]|100) of 200 frames resize 1$' "shared memory"
stop_xvfb
start_xvfb 1600x1200x24 -extension MIT-SHM
probe_scenes '^shared 0 plain 1 waits 0 of 200 frames resize 1$' "no shared memory"
stop_xvfb

# The game's title as the committed picture, then Alt+Q: exit 0 and nothing said.
expect_title() {
  wait_window
  wait_title
  python3 "$E2E_DIR/xhelper.py" frame "$GAME_WINDOW" "$title" 5 || fail "$1: the title is not the committed picture"
  press_until_gone alt+q
  wait_exit 5
  expect_code 0
  expect_no_output
}

# A segment of the server's namespace, full of white, whose number the game's namespace gives
# out next: the server would show it as the game's picture.
if unshare --ipc true 2>/dev/null; then
  segment=$(python3 - <<'PY'
import ctypes
libc = ctypes.CDLL(None)
libc.shmget.argtypes = [ctypes.c_int, ctypes.c_size_t, ctypes.c_int]
libc.shmat.restype = ctypes.c_void_p
libc.shmat.argtypes = [ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
libc.shmdt.argtypes = [ctypes.c_void_p]
size = 16 << 20
shmid = libc.shmget(0, size, 0o1000 | 0o600)  # IPC_PRIVATE, IPC_CREAT
address = libc.shmat(shmid, None, 0) if shmid >= 0 else None
if address in (None, ctypes.c_void_p(-1).value):
    raise SystemExit("no segment")
ctypes.memset(address, 0xFF, size)
libc.shmdt(ctypes.c_void_p(address))
print(shmid)
PY
  ) || fail "cannot make a shared memory segment"
  trap 'ipcrm -m "$segment" 2>/dev/null; cleanup' EXIT
  start_xvfb
  start_game unshare --ipc sh -c 'echo "$1" >/proc/sys/kernel/shm_next_id && exec "$2"' sh "$segment" "$game"
  expect_title "another IPC namespace"
  stop_xvfb
else
  echo "skipped: no IPC namespace can be made here (root is needed)"
fi

start_xvfb 1600x1200x30
start_game "$game"
expect_title "depth 30"
stop_xvfb
start_xvfb 1600x1200x30 -extension MIT-SHM
start_game "$game"
expect_title "depth 30 without shared memory"
stop_xvfb

# DISPLAY names the second screen, smaller than the first: the window opens there, at the size
# that screen takes.
start_xvfb 1600x1200x24 -screen 1 800x600x24
export DISPLAY="$DISPLAY.1"
start_game "$game"
wait_window
[ "$(window_size)" = 640x480 ] || fail "on the second screen of 800 x 600 the window is $(window_size), expected 640x480"
xwininfo -root -tree | grep -q "^ *$(printf '0x%x' "$GAME_WINDOW") " ||
  fail "the window is not on the screen DISPLAY names"
expect_title "the second screen"
stop_xvfb
echo "PASS"
