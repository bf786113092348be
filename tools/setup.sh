# Shared set-up of ./play and ./test: installs the Debian packages that are missing (and only
# those), through sudo when not root. Source it, then call zb_need_packages PKG...
set -euo pipefail

zb_missing_packages() {
  local pkg missing=()
  for pkg in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$pkg")
    fi
  done
  echo "${missing[@]:-}"
}

zb_need_packages() {
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "This script installs Debian packages; on other systems see the README for what to install." >&2
    return 0
  fi
  local missing
  missing=$(zb_missing_packages "$@")
  [ -z "$missing" ] && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "Missing packages: $missing; install them as root (apt-get install $missing)." >&2
      return 1
    fi
    sudo=(sudo)
  fi
  echo "Installing: $missing"
  "${sudo[@]}" apt-get update -qq
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends $missing >/dev/null
}

# What building and playing need.
ZB_PLAY_PACKAGES=(g++ cmake ninja-build pkg-config libsdl2-dev hershey-fonts-data)
# What making the Debian package needs besides (dpkg-shlibdeps, and file, which CPack uses to
# find the binaries whose libraries it asks about).
ZB_PACKAGE_PACKAGES=(dpkg-dev file)
# What the whole suite needs besides: its tools, and the checkers of the installed files and of
# the package.
ZB_TEST_PACKAGES=(libgtest-dev libbenchmark-dev xvfb xdotool x11-apps x11-utils xauth openbox python3
                  clang clang-tidy libclang-rt-dev "${ZB_PACKAGE_PACKAGES[@]}" desktop-file-utils
                  appstream man-db lintian)

zb_jobs() { nproc 2>/dev/null || echo 2; }

# Configures a Release build in directory $1 for the Debian package (installed under /usr, the
# binary in /usr/games, the distribution's hardening flags), builds it and makes the package
# there with CPack; prints the package's path.
zb_build_package() {
  local dir=$1 flags=()
  if command -v dpkg-buildflags >/dev/null 2>&1; then
    export DEB_BUILD_MAINT_OPTIONS=hardening=+all
    flags=(CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
           LDFLAGS="$(dpkg-buildflags --get LDFLAGS)")
  fi
  env "${flags[@]}" cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZB_TESTS=OFF -DZB_BENCH=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games >/dev/null
  cmake --build "$dir" -j "$(zb_jobs)" >/dev/null
  rm -f "$dir"/zelbarrovantine_*.deb
  (cd "$dir" && cpack -G DEB >/dev/null)
  ls "$dir"/zelbarrovantine_*.deb
}
