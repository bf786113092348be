#!/usr/bin/env bash
# The zip that ./play windows makes: exactly the .exe, the players' README and the licence texts;
# an .exe for 64-bit Windows, a window program, that imports only Windows' own DLLs and carries
# the money-bag icon (the pictures the pictures tool renders from the game's bag, byte for byte)
# and the manifest, and names its makers and their copyright in its version information.
#   package_test.sh build/windows/zelbarrovantine-VERSION-windows-x64.zip
set -euo pipefail
zip=${1:?usage: package_test.sh path/to/zelbarrovantine-VERSION-windows-x64.zip}
root=$(cd "$(dirname "$0")/../.." && pwd)
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
[ -f "$zip" ] || fail "no zip at $zip"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
name=$(basename "$zip" .zip)

listed=$(unzip -Z1 "$zip" | sort | tr '\n' ' ')
want="$name/COPYRIGHT.txt $name/LICENSE-SDL2.txt $name/README.txt $name/zelbarrovantine.exe "
[ "$listed" = "$want" ] || fail "the zip holds: $listed"
unzip -q "$zip" -d "$work"
exe=$work/$name/zelbarrovantine.exe

headers=$(x86_64-w64-mingw32-objdump -p "$exe")
grep -q 'file format pei-x86-64' <<<"$headers" || fail "not a 64-bit Windows program"
grep -q 'Subsystem.*(Windows GUI)' <<<"$headers" || fail "not a window program"
# Windows' own DLLs (msvcrt.dll among them, part of Windows since 2000); nothing else.
allowed=" advapi32.dll gdi32.dll imm32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll setupapi.dll shell32.dll user32.dll version.dll winmm.dll "
for dll in $(awk '/DLL Name:/ {print tolower($3)}' <<<"$headers"); do
  [[ $allowed == *" $dll "* ]] || fail "the .exe needs $dll, which is not part of Windows"
done

python3 - "$exe" "$root" <<'PY' || exit 1
import sys
exe, root = open(sys.argv[1], "rb").read(), sys.argv[2]
for size in (256, 128, 64, 48, 32, 24, 16):
    picture = open(f"{root}/data/icons/zelbarrovantine-{size}.png", "rb").read()
    if picture not in exe:
        sys.exit(f"FAIL: the .exe's icon lacks the {size}-pixel money bag")
# The version information's strings, as the resource holds them (UTF-16).
for key, value in (("CompanyName", "the Zelbarrovantine developers"),
                   ("LegalCopyright", "Copyright (c) 2026 the Zelbarrovantine developers")):
    if (key + "\0").encode("utf-16-le") not in exe or (value + "\0").encode("utf-16-le") not in exe:
        sys.exit(f"FAIL: the .exe's version information lacks {key} \"{value}\"")
for part in (b"PerMonitorV2", b"<activeCodePage", b"UTF-8</activeCodePage>"):
    if part not in exe:
        sys.exit(f"FAIL: the .exe's manifest lacks {part.decode()}")
PY

# The texts, for Notepad: CR LF line ends; the game's terms, the Hershey font's notice and SDL's
# licence in them.
for text in README.txt COPYRIGHT.txt LICENSE-SDL2.txt; do
  [ "$(grep -c $'\r$' "$work/$name/$text")" -eq "$(wc -l <"$work/$name/$text")" ] || fail "$text has bare LF line ends"
done
grep -q 'A. V. Hershey' "$work/$name/COPYRIGHT.txt" || fail "COPYRIGHT.txt lacks the Hershey font's notice"
grep -q 'Permission is hereby granted, free of charge' "$work/$name/COPYRIGHT.txt" || fail "COPYRIGHT.txt lacks the game's terms"
grep -q 'Sam Lantinga' "$work/$name/LICENSE-SDL2.txt" && grep -q '^Upstream-Name: SDL' "$work/$name/LICENSE-SDL2.txt" ||
  fail "LICENSE-SDL2.txt lacks SDL's licence or Debian's copyright file of it"
grep -q 'zelbarrovantine.exe --help' "$work/$name/README.txt" || fail "README.txt lacks the command line"
echo "PASS ($(du -k "$zip" | cut -f1) KB zip, $(du -k "$exe" | cut -f1) KB .exe)"
