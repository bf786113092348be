#!/usr/bin/env bash
# The game as a distribution installs it, from a build made for the Debian package (./play package,
# tools/setup.sh's zb_build_package): installed into a temporary DESTDIR, its desktop entry,
# metainfo and manual page validated, the installed launcher started the way its desktop entry
# says, in Xvfb, its window found with its icon, and the launcher passing arguments and exit codes
# through and saying in one line why there is no window, without a display or with one that does
# not answer; then the package,
# unpacked with dpkg-deb, holds
# exactly the installed files, depends on what the binary links (and on nothing of the build),
# would install with apt-get, and passes lintian without errors or warnings.
#
#   tests/install/install_test.sh BUILD_DIR      (BUILD_DIR holds zelbarrovantine_*.deb)
source "$(dirname "$0")/../e2e/lib.sh"
source "$(dirname "$0")/debian.sh"
build=${1:?usage: install_test.sh BUILD_DIR}
deb=$(ls "$build"/zelbarrovantine_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no zelbarrovantine_*.deb in $build"
app_id=$(sed -n 's/^ZB_APP_ID:STRING=//p' "$build/CMakeCache.txt")
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
bindir=$(sed -n 's/^CMAKE_INSTALL_BINDIR:PATH=//p' "$build/CMakeCache.txt")
gamedir=$(sed -n 's/^ZB_GAME_DIR:PATH=//p' "$build/CMakeCache.txt")
[ -n "$app_id" ] && [ -n "$prefix" ] && [ -n "$bindir" ] && [ -n "$gamedir" ] ||
  fail "no install settings in $build/CMakeCache.txt"

# The files the program installs, below the prefix.
expected="$E2E_TMP/expected"
{
  echo "$bindir/zelbarrovantine"
  echo "$gamedir/zelbarrovantine"
  echo "share/applications/$app_id.desktop"
  echo "share/doc/zelbarrovantine/changelog.gz"
  echo "share/doc/zelbarrovantine/copyright"
  for size in 32 64 128 256; do echo "share/icons/hicolor/${size}x${size}/apps/$app_id.png"; done
  echo "share/man/man6/zelbarrovantine.6.gz"
  echo "share/metainfo/$app_id.metainfo.xml"
} | sort >"$expected"

echo "-- DESTDIR install"
dest="$E2E_TMP/dest"
DESTDIR="$dest" cmake --install "$build" >/dev/null
(cd "$dest$prefix" && find . -type f | sed 's|^\./||' | sort) >"$E2E_TMP/installed"
diff -u "$expected" "$E2E_TMP/installed" || fail "the installed files are not the expected ones"
root="$dest$prefix"
desktop="$root/share/applications/$app_id.desktop"

echo "-- validators"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
grep -qx 'Categories=Game;ArcadeGame;' "$desktop" || fail "the desktop entry is not in Game;ArcadeGame;"
appstreamcli validate --no-net "$root/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli rejects the metainfo"
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
  "$root/share/man/man6/zelbarrovantine.6.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page renders with warnings: $warnings"
man -l "$root/share/man/man6/zelbarrovantine.6.gz" 2>/dev/null | grep -q 'EXIT STATUS' || fail "the manual page has no exit codes"
# It is read where the game is installed, with no source tree at hand: it names no command of one.
! man -l "$root/share/man/man6/zelbarrovantine.6.gz" 2>/dev/null | grep -nE '\./play|source tree' ||
  fail "the installed manual page names a command of the source tree"
# The copyright file gives the game's terms word for word as LICENSE does, for the same holders.
check_copyright "$root/share/doc/zelbarrovantine/copyright" "$E2E_DIR/../../LICENSE"

echo "-- the installed launcher, started as its desktop entry says"
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ "$exec_line" = "$prefix/$bindir/zelbarrovantine" ] || fail "the desktop entry runs '$exec_line'"
[ "$(sed -n 's/^Icon=//p' "$desktop")" = "$app_id" ] || fail "the desktop entry names another icon"
# The launcher runs the binary by its installed path: out of PATH, in the game's own directory.
# (The host of a network match names the command that joins it by the installed name.)
grep -qxF "ZB_COMMAND=zelbarrovantine exec \"$prefix/$gamedir/zelbarrovantine\" \"\$@\"" "$root/$bindir/zelbarrovantine" ||
  fail "the launcher does not run $prefix/$gamedir/zelbarrovantine"
[[ $prefix/$gamedir != "$prefix/$bindir" && $gamedir != *bin* ]] || fail "the game binary is on PATH ($gamedir)"
# To run it, the same build installed under a prefix of its own, where the launcher finds the binary.
runprefix="$E2E_TMP/prefix"
cmake --install "$build" --prefix "$runprefix" >/dev/null
launcher="$runprefix/$bindir/zelbarrovantine"
start_xvfb
start_game "$launcher"
wait_window
wait_title
deadline=$((SECONDS + 5))
until python3 "$E2E_DIR/xhelper.py" icon "$GAME_WINDOW" "$root/share/icons/hicolor/64x64/apps/$app_id.png"; do
  [ "$SECONDS" -lt "$deadline" ] || fail "the installed game's window has not its icon"
  sleep 0.1
done
[ "$(xprop -id "$GAME_WINDOW" WM_CLASS | sed 's/.*= //')" = '"zelbarrovantine", "zelbarrovantine"' ] ||
  fail "the window's class is not the desktop entry's StartupWMClass"
press alt+q
wait_exit 10
expect_code 0
expect_no_output
# Started with SIGINT and SIGTERM as a desktop leaves them (not ignored), the launcher runs the game
# as its child; a signal sent to the launcher reaches the game, whose exit code comes back.
for case in TERM:0 INT:255; do
  start_game env --default-signal=INT,TERM "$launcher"
  wait_window
  wait_title
  kill "-${case%:*}" "$GAME_PID"
  wait_exit 10
  expect_code "${case#*:}"
  ! pgrep -f "^$runprefix/$gamedir/zelbarrovantine" >/dev/null || fail "SIG${case%:*} to the launcher left the game running"
done
stop_xvfb

# Arguments and exit codes go through; with no display one line says why before the game, which
# stays silent, ends with 1; --help and --version need no display and get no such line.
run_launcher() {
  set +e
  env -u DISPLAY -u WAYLAND_DISPLAY "$launcher" "$@" </dev/null >"$E2E_TMP/out" 2>"$E2E_TMP/err"
  code=$?
  set -e
}
run_launcher --version
[ "$code" -eq 0 ] && [ "$(cat "$E2E_TMP/out")" = "$("$runprefix/$gamedir/zelbarrovantine" --version)" ] &&
  [ ! -s "$E2E_TMP/err" ] || fail "the launcher's --version: code $code, '$(cat "$E2E_TMP/out" "$E2E_TMP/err")'"
run_launcher --computer=green --help
[ "$code" -eq 0 ] && grep -q '^Usage: zelbarrovantine' "$E2E_TMP/out" && [ ! -s "$E2E_TMP/err" ] ||
  fail "the launcher's --help: code $code"
DISPLAY=:0 "$launcher" --computer "two words" >/dev/null 2>"$E2E_TMP/err" && code=0 || code=$?
[ "$code" -eq 2 ] && grep -qF "'two words'" "$E2E_TMP/err" || fail "an argument with a space: code $code, $(cat "$E2E_TMP/err")"
run_launcher --computer green
[ "$code" -eq 1 ] || fail "with no display the launcher ended with $code, expected 1"
[ ! -s "$E2E_TMP/out" ] && [ "$(wc -l <"$E2E_TMP/err")" -eq 1 ] && grep -q 'no graphical display' "$E2E_TMP/err" ||
  fail "with no display the launcher said: '$(cat "$E2E_TMP/out" "$E2E_TMP/err")'"
# A display named but with no server behind it (no socket nor lock of that number): the game
# ends with 1 and the launcher says so in one line, naming the display (SIGINT and SIGTERM as a
# desktop leaves them: started with them ignored, the launcher hands its place to the game).
number=190
while [ -e "/tmp/.X11-unix/X$number" ] || [ -e "/tmp/.X$number-lock" ]; do number=$((number + 1)); done
set +e
env -u WAYLAND_DISPLAY --default-signal=INT,TERM DISPLAY=":$number" "$launcher" --computer green </dev/null >"$E2E_TMP/out" 2>"$E2E_TMP/err"
code=$?
set -e
[ "$code" -eq 1 ] || fail "with DISPLAY=:$number and no server the launcher ended with $code, expected 1"
[ ! -s "$E2E_TMP/out" ] && [ "$(wc -l <"$E2E_TMP/err")" -eq 1 ] && grep -qF "could not open the window on the graphical display (DISPLAY=:$number)" "$E2E_TMP/err" ||
  fail "with DISPLAY=:$number and no server the launcher said: '$(cat "$E2E_TMP/out" "$E2E_TMP/err")'"

echo "-- the Debian package: $(basename "$deb")"
unpacked="$E2E_TMP/unpacked"
dpkg-deb -x "$deb" "$unpacked"
(cd "$unpacked$prefix" && find . -type f | sed 's|^\./||' | sort) >"$E2E_TMP/packaged"
diff -u "$expected" "$E2E_TMP/packaged" || fail "the package does not hold exactly the installed files"
[ -z "$(cd "$unpacked" && find . -type f ! -path "./${prefix#/}/*")" ] || fail "the package holds files outside $prefix"
for file in $(grep -v "^$gamedir/" "$expected"); do
  cmp -s "$root/$file" "$unpacked$prefix/$file" || fail "$file differs between the install and the package"
done
file "$unpacked$prefix/$gamedir/zelbarrovantine" | grep -q 'stripped' && ! file "$unpacked$prefix/$gamedir/zelbarrovantine" | grep -q 'not stripped' ||
  fail "the packaged binary is not stripped"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
for lib in libc6 libsdl2-2.0-0 libstdc++6 libenet7; do
  grep -qxF "$lib" <<<"$names" || fail "the package does not depend on $lib"
done
! grep -qE 'gtest|benchmark|-dev' <<<"$depends" || fail "the package depends on a build-only package"
[ "$(dpkg-deb -f "$deb" Section)" = "games" ] || fail "the package is not in section games"
[ "$(dpkg-deb -f "$deb" Package)" = "zelbarrovantine" ] || fail "the package has another name"
apt-get install --simulate -qq "$(realpath "$deb")" >"$E2E_TMP/apt" 2>&1 || fail "apt-get would not install it: $(tail -n 3 "$E2E_TMP/apt")"
grep -q '^Inst zelbarrovantine' "$E2E_TMP/apt" || fail "apt-get would not install it: $(tail -n 3 "$E2E_TMP/apt")"

echo "-- lintian"
# Errors and warnings fail; the informational findings left are explained in docs/DEVELOPING.md.
check_lintian "$deb" "$E2E_TMP/lintian"
echo "PASS"
