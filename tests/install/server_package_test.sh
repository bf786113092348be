#!/usr/bin/env bash
# The match server's Debian package, from a build of the server alone made for it (./play package,
# tools/setup.sh's zb_build_server_package): installed into a temporary DESTDIR, its manual page
# rendered without warnings and its copyright the game's MIT licence; then the package, unpacked
# with dpkg-deb, holds exactly the installed files (the binary in /usr/games, the systemd unit in
# /lib/systemd/system), its unit passes the unit checks with the packaged server, it depends on
# what the binary links (and on nothing of the build), would install with apt-get, and passes
# lintian without errors or warnings.
#   tests/install/server_package_test.sh BUILD_DIR   (BUILD_DIR holds zelbarrovantine-server_*.deb)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: server_package_test.sh BUILD_DIR}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
source "$here/debian.sh"
deb=$(ls "$build"/zelbarrovantine-server_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "no zelbarrovantine-server_*.deb in $build"
[[ $(basename "$deb") == "zelbarrovantine-server_$(dpkg-deb -f "$deb" Version)_$(dpkg --print-architecture).deb" ]] ||
  fail "the package's file is named $(basename "$deb")"

# Every file, from the root: the package installs under /usr and its unit under /lib.
expected="$tmp/expected"
sort >"$expected" <<'LIST'
lib/systemd/system/zelbarrovantine-server.service
usr/games/zelbarrovantine-server
usr/share/doc/zelbarrovantine-server/changelog.gz
usr/share/doc/zelbarrovantine-server/copyright
usr/share/man/man6/zelbarrovantine-server.6.gz
LIST

echo "-- DESTDIR install"
dest="$tmp/dest"
DESTDIR="$dest" cmake --install "$build" >/dev/null
(cd "$dest" && find . -type f | sed 's|^\./||' | sort) >"$tmp/installed"
diff -u "$expected" "$tmp/installed" || fail "the installed files are not the expected ones"
manual="$dest/usr/share/man/man6/zelbarrovantine-server.6.gz"
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$manual" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "the manual page renders with warnings: $warnings"
# Its options are the server's own, every one of them.
man -l "$manual" 2>/dev/null | grep -q 'EXIT STATUS' || fail "the manual page has no exit codes"
for option in $("$dest/usr/games/zelbarrovantine-server" --help | sed -n 's/^  \(--[a-z-]*\).*/\1/p'); do
  man -l "$manual" 2>/dev/null | grep -q -- "^ *$option\b" || fail "the manual page lacks $option"
done
# The copyright file gives the game's terms word for word as LICENSE does, for the same holders.
check_copyright "$dest/usr/share/doc/zelbarrovantine-server/copyright" "$here/../../LICENSE"
zcat "$dest/usr/share/doc/zelbarrovantine-server/changelog.gz" | head -n 1 |
  grep -qF "zelbarrovantine-server ($(dpkg-deb -f "$deb" Version))" || fail "the changelog names another package or version"

echo "-- the Debian package: $(basename "$deb")"
unpacked="$tmp/unpacked"
dpkg-deb -x "$deb" "$unpacked"
(cd "$unpacked" && find . -type f | sed 's|^\./||' | sort) >"$tmp/packaged"
diff -u "$expected" "$tmp/packaged" || fail "the package does not hold exactly the installed files"
for file in $(grep -v '^usr/games/' "$expected"); do
  cmp -s "$dest/$file" "$unpacked/$file" || fail "$file differs between the install and the package"
done
server="$unpacked/usr/games/zelbarrovantine-server"
file "$server" | grep -q 'stripped' && ! file "$server" | grep -q 'not stripped' || fail "the packaged binary is not stripped"
[ "$("$server" --version)" = "zelbarrovantine-server $(dpkg-deb -f "$deb" Version)" ] || fail "the packaged server's --version"
bash "$here/../server/service_test.sh" "$unpacked/lib/systemd/system/zelbarrovantine-server.service" \
  /usr/games/zelbarrovantine-server "$server" || fail "the packaged unit"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
names=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
for lib in libc6 libstdc++6 libenet7; do
  grep -qxF "$lib" <<<"$names" || fail "the package does not depend on $lib"
done
! grep -qE 'boost|sdl|-dev' <<<"$depends" || fail "the package depends on a build-only package or the game's libraries"
[ "$(dpkg-deb -f "$deb" Section)" = "games" ] || fail "the package is not in section games"
[ "$(dpkg-deb -f "$deb" Package)" = "zelbarrovantine-server" ] || fail "the package has another name"
apt-get install --simulate -qq "$(realpath "$deb")" >"$tmp/apt" 2>&1 || fail "apt-get would not install it: $(tail -n 3 "$tmp/apt")"
grep -q '^Inst zelbarrovantine-server' "$tmp/apt" || fail "apt-get would not install it: $(tail -n 3 "$tmp/apt")"

echo "-- lintian"
# Errors and warnings fail; the informational findings left are explained in docs/DEVELOPING.md.
check_lintian "$deb" "$tmp/lintian"
echo PASS
