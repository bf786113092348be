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

# Says on standard error what it is doing: the packages to install with their size, then apt's
# own progress; a failure ends with one line saying what failed and what to do.
zb_need_packages() {
  if ! command -v dpkg-query >/dev/null 2>&1; then
    echo "This script installs Debian packages; on other systems see docs/DEVELOPING.md (Other systems) for what to install." >&2
    return 0
  fi
  local missing
  missing=$(zb_missing_packages "$@")
  [ -z "$missing" ] && return 0
  local sudo=() names
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      echo "Missing Debian packages: $missing; install them as root (apt-get install $missing)." >&2
      return 1
    fi
    sudo=(sudo)
  fi
  # shellcheck disable=SC2086
  set -- $missing
  names=$(echo "$missing" | sed 's/ /, /g')
  local size
  if size=$(zb_install_size "$@"); then
    echo "Installing $# Debian package$([ $# -gt 1 ] && echo s): $names$size" >&2
    echo "Updating the package lists (apt-get update)..." >&2
    "${sudo[@]}" apt-get update >&2 || { zb_apt_failed update "$@"; return 1; }
  else
    # No package lists yet, or stale ones: read them first, then say how much comes.
    echo "Installing $# Debian package$([ $# -gt 1 ] && echo s): $names" >&2
    echo "Updating the package lists (apt-get update)..." >&2
    "${sudo[@]}" apt-get update >&2 || { zb_apt_failed update "$@"; return 1; }
    size=$(zb_install_size "$@") && echo "About to install$size" >&2
  fi
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y --no-install-recommends \
    -o DPkg::Lock::Timeout=600 "$@" >&2 || { zb_apt_failed install "$@"; return 1; }
  echo "Installed: $names" >&2
}

# ", with N more packages they need, about X MB to download and Y MB on disk", from apt's
# simulation with the package lists at hand; fails when apt cannot find every package in them.
zb_install_size() {
  local plan
  plan=$(LC_ALL=C apt-get -s install --no-install-recommends "$@" 2>/dev/null) || return 1
  local all
  all=$(echo "$plan" | awk '/^Inst /{print $2}')
  [ -n "$all" ] || return 1
  # shellcheck disable=SC2086
  LC_ALL=C apt-cache show --no-all-versions $all 2>/dev/null | awk -v asked=$# -v count="$(echo "$all" | wc -l)" '
    /^Size: /{download += $2} /^Installed-Size: /{disk += $2}
    END {
      more = count - asked
      if (more > 0) printf ", with %d more package%s they need", more, (more > 1 ? "s" : "")
      printf ", about %s to download and %s on disk\n", mb(download / 1048576), mb(disk / 1024)
    }
    function mb(n) { return n < 1 ? "1 MB or less" : sprintf("%d MB", n + 0.5) }'
}

zb_apt_failed() {
  local step=$1
  shift
  echo "Could not install the Debian packages: apt-get $step failed (see above); install them by hand: apt-get install $*" >&2
}

# Runs a long step (a configure, a build, a package) with its output kept in LOG, showing on
# standard error WHAT it is doing, the build's latest progress line ("[12/80] Building ...") and
# the time so far: on a terminal one line kept up to date, otherwise a line every 5 seconds.
# On a failure it shows the log from the first failed command (all of it when there is none)
# and ends with one line naming the step and the log.
#   zb_step WHAT LOG COMMAND...
zb_step() {
  local what=$1 log=$2
  shift 2
  mkdir -p "$(dirname "$log")"
  "$@" >"$log" 2>&1 &
  local pid=$! start=$SECONDS status=0 line shown=$SECONDS tty=false width=100
  if [ -t 2 ]; then
    tty=true
    width=$(tput cols 2>/dev/null || echo 100)
  fi
  echo "$what..." >&2
  while kill -0 "$pid" 2>/dev/null; do
    sleep 0.25
    # A last line without its newline is still being written: the one before it is whole.
    # (No match is no failure, whatever the caller's errexit and pipefail.)
    if [ -n "$(tail -c 1 "$log" 2>/dev/null)" ]; then
      line=$(sed '$d' "$log" | grep -a '^\[[0-9]*/[0-9]*\] ' | tail -n 1) || line=""
    else
      line=$(grep -a '^\[[0-9]*/[0-9]*\] ' "$log" | tail -n 1) || line=""
    fi
    line="  $((SECONDS - start)) s  ${line:-working}"
    if [ "$tty" = true ]; then
      printf '\r\033[K%s' "${line:0:$((width - 1))}" >&2
    elif [ $((SECONDS - shown)) -ge 5 ]; then
      echo "$line" >&2
      shown=$SECONDS
    fi
  done
  wait "$pid" || status=$?
  if [ "$tty" = true ]; then printf '\r\033[K' >&2; fi
  if [ "$status" -ne 0 ]; then
    if grep -q '^FAILED: ' "$log"; then
      sed -n '/^FAILED: /,$p' "$log" >&2
    else
      cat "$log" >&2
    fi
    echo "$what failed (status $status); the whole log: $log" >&2
    return "$status"
  fi
  echo "  done in $((SECONDS - start)) s" >&2
}

# What building and playing need.
ZB_PLAY_PACKAGES=(g++ cmake ninja-build pkg-config libsdl2-dev hershey-fonts-data libenet-dev)
# What the match server needs besides: Boost's headers, for its network and HTTP.
ZB_SERVER_PACKAGES=(libboost1.81-dev)
# What making the Debian package needs besides (dpkg-shlibdeps, and file, which CPack uses to
# find the binaries whose libraries it asks about).
ZB_PACKAGE_PACKAGES=(dpkg-dev file)
# What the whole suite needs besides: its tools, and the checkers of the installed files and of
# the package.
ZB_TEST_PACKAGES=(libgtest-dev libbenchmark-dev xvfb xdotool x11-apps x11-utils x11-xkb-utils xauth openbox python3
                  clang clang-tidy libclang-rt-dev "${ZB_PACKAGE_PACKAGES[@]}" desktop-file-utils
                  appstream man-db lintian
                  # the server's systemd unit, read by systemd-analyze (no systemd needs to run)
                  systemd
                  # the network tests: namespaces, delay and jitter, loss
                  iproute2 vde2 vde-wirefilter nftables)

# What building and serving the web version needs besides the above (./play web).
ZB_WEB_PACKAGES=(emscripten cmake ninja-build hershey-fonts-data python3)
# What its browser tests need besides (node and npm come with them: see zb_need_node).
ZB_WEB_TEST_PACKAGES=(chromium)

# What the Windows build needs besides the font (./play windows, see tools/windows.sh): mingw-w64's
# posix-threads compilers, apt's keyring and dpkg-source for SDL2's source package, Python for the
# icon, zip; and Wine for its tests.
ZB_WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
                     cmake ninja-build hershey-fonts-data debian-archive-keyring dpkg-dev python3 zip)
ZB_WINDOWS_TEST_PACKAGES=(wine wine64 libgtest-dev)

zb_jobs() { nproc 2>/dev/null || echo 2; }

# Node.js and npm for the browser tests: Debian's, unless the machine has its own already.
zb_need_node() {
  if command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1; then return 0; fi
  zb_need_packages nodejs npm
}

# Builds the web version into build/web with Debian's emscripten: index.html with its .js and
# .wasm, and the single file zelbarrovantine.html. Shows its progress; the logs stay in build/.
zb_build_web() {
  # Debian's emcc finds its JavaScript tools through NODE_PATH.
  local -x NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  if [ ! -f build/web/build.ninja ]; then
    echo "The first web build may also make emscripten's own libraries, a minute or more." >&2
  fi
  zb_step "Configuring the web build (build/web)" build/web-configure.log \
    emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DZB_DESKTOP=OFF -DZB_TESTS=OFF -DZB_BENCH=OFF || return 1
  zb_step "Building the web version (build/web)" build/web.log cmake --build build/web -j "$(zb_jobs)"
}

# Configures a Release build in directory $1 for a Debian package (installed under /usr, the
# binary in /usr/games, the distribution's hardening flags) with the further CMake options after
# $4, builds it and makes package $2 there with CPack, $3 naming it in the steps shown; prints the
# package's path.
zb_build_deb() {
  local dir=$1 package=$2 what=$3 flags=()
  shift 3
  if command -v dpkg-buildflags >/dev/null 2>&1; then
    local -x DEB_BUILD_MAINT_OPTIONS=hardening=+all  # for dpkg-buildflags only, not the caller
    flags=(CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
           LDFLAGS="$(dpkg-buildflags --get LDFLAGS)")
  fi
  zb_step "Configuring the $what's package build ($dir)" "$dir.configure.log" \
    env "${flags[@]}" cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DZB_TESTS=OFF \
    -DZB_BENCH=OFF "$@" -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_INSTALL_BINDIR=games || return 1
  zb_step "Building the $what for its package ($dir)" "$dir.build.log" \
    cmake --build "$dir" -j "$(zb_jobs)" || return 1
  rm -f "$dir/${package}"_*.deb
  zb_step "Making the $what's Debian package (cpack)" "$dir.cpack.log" \
    bash -c 'cd "$1" && cpack -G DEB' cpack "$dir" || return 1
  ls "$dir/${package}"_*.deb
}

# The game's package in directory $1 (without the match server, with the system's C++ library).
zb_build_package() {
  zb_build_deb "$1" zelbarrovantine game -DZB_SERVER=OFF -DZB_STATIC_CXX_RUNTIME=OFF
}

# The match server's package in directory $1 (the server alone, its systemd unit in
# /lib/systemd/system).
zb_build_server_package() {
  zb_build_deb "$1" zelbarrovantine-server server -DZB_DESKTOP=OFF -DZB_SERVER=ON
}
