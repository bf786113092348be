# Shared set-up of ./play and ./test: installs the Debian packages that are missing (and only
# those), through sudo when not root. Source it, then call zb_need_packages PKG... It defines
# functions and lists only: the shell options of the script that sources it stay as they are,
# and every function reports a failure by its status, with or without set -e.

zb_missing_packages() {
  local pkg status missing=()
  for pkg in "$@"; do
    # No pipe: the answer must not depend on whether the caller has set pipefail.
    status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null) || status=""
    [[ $status == *"install ok installed"* ]] || missing+=("$pkg")
  done
  echo "${missing[@]:-}"
}

zb_need_packages() {
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "This script installs Debian packages; on other systems see docs/DEVELOPING.md (Other systems) for what to install." >&2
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
  "${sudo[@]}" apt-get update -qq || return 1
  # shellcheck disable=SC2086
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends $missing >/dev/null ||
    return 1
}

# What building and playing need.
ZB_PLAY_PACKAGES=(g++ cmake ninja-build pkg-config libsdl2-dev hershey-fonts-data)
# What making the Debian package needs besides (dpkg-shlibdeps, and file, which CPack uses to
# find the binaries whose libraries it asks about).
ZB_PACKAGE_PACKAGES=(dpkg-dev file)
# What the whole suite needs besides: its tools, and the checkers of the installed files and of
# the package.
ZB_TEST_PACKAGES=(libgtest-dev libbenchmark-dev xvfb xdotool x11-apps x11-utils x11-xkb-utils xauth openbox python3
                  clang clang-tidy libclang-rt-dev "${ZB_PACKAGE_PACKAGES[@]}" desktop-file-utils
                  appstream man-db lintian)

# What building and serving the web version needs besides the above (./play web).
ZB_WEB_PACKAGES=(emscripten cmake ninja-build hershey-fonts-data python3)
# What its browser tests need besides (node and npm come with them: see zb_need_node).
ZB_WEB_TEST_PACKAGES=(chromium)

zb_jobs() { nproc 2>/dev/null || echo 2; }

# Node.js and npm for the browser tests: Debian's, unless the machine has its own already.
zb_need_node() {
  if command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1; then return 0; fi
  zb_need_packages nodejs npm
}

# Builds the web version into build/web with Debian's emscripten: index.html with its .js and
# .wasm, and the single file zelbarrovantine.html.
# Quiet when it works; on a failure it prints what the build said (kept in build/web.log).
zb_build_web() {
  mkdir -p build
  # Debian's emcc finds its JavaScript tools through NODE_PATH.
  local node_path=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  if NODE_PATH=$node_path emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release \
       -DZB_DESKTOP=OFF -DZB_TESTS=OFF -DZB_BENCH=OFF >build/web.log 2>&1 &&
     NODE_PATH=$node_path cmake --build build/web -j "$(zb_jobs)" >>build/web.log 2>&1; then
    return 0
  fi
  cat build/web.log >&2
  echo "The web build failed; its log: build/web.log" >&2
  return 1
}

# Configures a Release build in directory $1 for the Debian package (installed under /usr, the
# binary in /usr/games, the distribution's hardening flags), builds it and makes the package
# there with CPack; prints the package's path.
zb_build_package() {
  local dir=$1 flags=()
  if command -v dpkg-buildflags >/dev/null 2>&1; then
    local -x DEB_BUILD_MAINT_OPTIONS=hardening=+all  # for dpkg-buildflags only, not the caller
    flags=(CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
           LDFLAGS="$(dpkg-buildflags --get LDFLAGS)")
  fi
  env "${flags[@]}" cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZB_TESTS=OFF -DZB_BENCH=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games >/dev/null || return 1
  cmake --build "$dir" -j "$(zb_jobs)" >/dev/null || return 1
  rm -f "$dir"/zelbarrovantine_*.deb
  (cd "$dir" && cpack -G DEB >/dev/null) || return 1
  ls "$dir"/zelbarrovantine_*.deb
}
