#!/usr/bin/env bash
# ./play as a player runs it from a folder of their own, by a relative path: the game runs in
# that folder, so a replay recorded there by a relative name lands there (not in the source
# tree) and plays back from there. The tree is a copy of ./play and its set-up script, whose
# build is already made: cmake here only puts the game binary under test where the build would.
source "$(dirname "$0")/lib.sh"
game=${1:?usage: play_test.sh path/to/zelbarrovantine}
source_dir="$(cd "$(dirname "$0")/../.." && pwd)"

tree="$E2E_TMP/source tree"
caller="$E2E_TMP/a folder of the player's"
stubs="$E2E_TMP/stubs"
mkdir -p "$tree/tools" "$caller" "$stubs"
cp "$source_dir/play" "$tree/"
cp "$source_dir/tools/setup.sh" "$tree/tools/"
cat >"$stubs/cmake" <<EOF
#!/bin/sh
# A build already made: configuring does nothing, building puts the game in its folder.
[ "\$1" = --build ] || exit 0
mkdir -p "\$2" && ln -sf "$(realpath "$game")" "\$2/zelbarrovantine"
EOF
cat >"$stubs/dpkg-query" <<'EOF'
#!/bin/sh
printf 'install ok installed'
EOF
chmod +x "$stubs/cmake" "$stubs/dpkg-query"
export PATH="$stubs:$PATH"

start_xvfb
cd "$caller"
start_game "../source tree/play" --record rel.zbr
wait_window
wait_title
press_until_gone alt+q
wait_exit 10
expect_code 0
[ -s "$caller/rel.zbr" ] || fail "no rel.zbr in the folder ./play was run from"
[ ! -e "$tree/rel.zbr" ] || fail "./play recorded rel.zbr into the source tree"

start_game "../source tree/play" --replay rel.zbr --speed max
wait_exit 30
expect_code 0
echo "PASS"
