# What the install tests of both Debian packages check alike; sourced after a `fail` is defined.

# check_copyright COPYRIGHT LICENSE: the copyright file gives the terms of LICENSE word for word,
# for the same holders, as its stanza for every file.
check_copyright() {
  python3 - "$1" "$2" <<'PY' || fail "the copyright file's terms are not LICENSE's"
import re, sys
copyright, licence = (open(p, encoding="utf-8").read() for p in sys.argv[1:])
stanza = re.search(r"^License: Expat\n((?: .*\n?)+)", copyright, re.M)
terms = "\n".join("" if line == " ." else line[1:] for line in stanza.group(1).rstrip("\n").split("\n"))
holders = re.search(r"^Copyright \(c\) (.+)$", licence, re.M).group(1)
sys.exit(terms.strip() != licence.split("\n\n", 2)[2].strip() or
         not re.search(r"^Files: \*\nCopyright: " + re.escape(holders) + r"\nLicense: Expat$", copyright, re.M))
PY
}

# check_lintian DEB SCRATCH_FILE: lintian's errors and warnings fail; the informational findings
# left are shown (docs/DEVELOPING.md explains them).
check_lintian() {
  local status=0
  lintian --fail-on error,warning --display-info "$1" >"$2" 2>&1 || status=$?
  grep -v 'running with root privileges' "$2" || true
  [ "$status" -eq 0 ] || fail "lintian finds errors or warnings"
}
