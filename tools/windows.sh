# The Windows build, cross-compiled here with mingw-w64: SDL2 from Debian's own source package,
# built once, statically, and the game's .exe with it. Source it after tools/setup.sh; every
# function reports a failure by its status and leaves the caller's shell options as they are.
#
# SDL2's source is Debian's source package libsdl2, fetched through an apt directory of the build's
# own (its sources list, lists and cache under build/windows/apt): the system's apt configuration
# is neither read for sources nor changed. The package is pinned to one version and the SHA-256 of
# its .dsc; apt checks the .dsc against the archive's signed index and dpkg-source checks the
# tarballs against the .dsc, so the pin covers every byte that is built.

ZB_SDL2_VERSION=2.26.5+dfsg-1
ZB_SDL2_DSC_SHA256=95b9a18130d98164e7856eca8ac1a2eb65d822ac4872ef8862ceed2cb1662136
ZB_SDL2_ARCHIVE="http://deb.debian.org/debian bookworm main"

ZB_WINDOWS_DIR=build/windows
ZB_SDL2_PREFIX=$ZB_WINDOWS_DIR/sdl2-$ZB_SDL2_VERSION

# The apt options that point every file apt reads or writes for sources into $1.
zb_private_apt_options() {
  local dir=$1
  echo "-o Dir::Etc::sourcelist=$dir/sources.list -o Dir::Etc::sourceparts=$dir/sources.list.d" \
       "-o Dir::Etc::preferences=$dir/preferences -o Dir::Etc::preferencesparts=$dir/preferences.d" \
       "-o Dir::State::Lists=$dir/lists -o Dir::Cache=$dir/cache -o Dir::State::extended_states=$dir/extended_states" \
       "-o APT::Sandbox::User=$(id -un) -o Acquire::Languages=none -o APT::Get::Only-Source=true"
}

# Downloads libsdl2 $ZB_SDL2_VERSION's source through the private apt directory and unpacks it into
# $ZB_WINDOWS_DIR/src; prints the unpacked folder. Refuses, in one line, a .dsc of any other hash.
zb_fetch_sdl2_source() {
  local apt_dir=$PWD/$ZB_WINDOWS_DIR/apt src_dir=$ZB_WINDOWS_DIR/src
  local dsc="libsdl2_${ZB_SDL2_VERSION#*:}.dsc" upstream=${ZB_SDL2_VERSION%-*}
  local unpacked="$src_dir/libsdl2-$upstream"
  if [ -f "$unpacked/.zb-unpacked" ]; then
    echo "$unpacked"
    return 0
  fi
  echo "Fetching libsdl2 $ZB_SDL2_VERSION's source from Debian (log: $ZB_WINDOWS_DIR/apt.log)..." >&2
  mkdir -p "$apt_dir"/{lists/partial,cache/archives/partial,sources.list.d,preferences.d} "$src_dir" || return 1
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $ZB_SDL2_ARCHIVE" >"$apt_dir/sources.list"
  local options
  options=$(zb_private_apt_options "$apt_dir")
  # shellcheck disable=SC2086
  apt-get $options -qq update >"$ZB_WINDOWS_DIR/apt.log" 2>&1 &&
    (cd "$src_dir" && apt-get $options -qq source --download-only "libsdl2=$ZB_SDL2_VERSION") \
      >>"$ZB_WINDOWS_DIR/apt.log" 2>&1 || {
    echo "Could not fetch Debian's source package libsdl2 $ZB_SDL2_VERSION (log: $ZB_WINDOWS_DIR/apt.log)." >&2
    return 1
  }
  local got
  got=$(sha256sum "$src_dir/$dsc" | cut -d' ' -f1)
  if [ "$got" != "$ZB_SDL2_DSC_SHA256" ]; then
    echo "Refused $src_dir/$dsc: its SHA-256 is $got, not the pinned $ZB_SDL2_DSC_SHA256." >&2
    rm -f "$src_dir"/libsdl2_*
    return 1
  fi
  rm -rf "$unpacked"
  (cd "$src_dir" && dpkg-source --no-check -x "$dsc" "libsdl2-$upstream") >>"$ZB_WINDOWS_DIR/apt.log" 2>&1 || {
    echo "Could not unpack $src_dir/$dsc (log: $ZB_WINDOWS_DIR/apt.log)." >&2
    return 1
  }
  touch "$unpacked/.zb-unpacked"
  echo "$unpacked"
}

# SDL2 for mingw, static, installed into $ZB_SDL2_PREFIX once; later calls find it there. Shows
# each step's progress as the other builds do (zb_step), its logs in $ZB_WINDOWS_DIR.
zb_build_sdl2_windows() {
  [ -f "$ZB_SDL2_PREFIX/.zb-built" ] && return 0
  echo "SDL2 $ZB_SDL2_VERSION for Windows is built once, from Debian's source package libsdl2:" >&2
  local source
  source=$(zb_fetch_sdl2_source) || return 1
  local build=$ZB_WINDOWS_DIR/sdl2-build
  rm -rf "$build" "$ZB_SDL2_PREFIX"
  zb_step "Configuring SDL2 for Windows ($build)" "$ZB_WINDOWS_DIR/sdl2-configure.log" \
    cmake -S "$source" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/MingwW64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PWD/$ZB_SDL2_PREFIX" \
    -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_STATIC_PIC=OFF || return 1
  zb_step "Building SDL2 for Windows ($build)" "$ZB_WINDOWS_DIR/sdl2-build.log" \
    cmake --build "$build" -j "$(zb_jobs)" || return 1
  zb_step "Installing SDL2 for Windows ($ZB_SDL2_PREFIX)" "$ZB_WINDOWS_DIR/sdl2-install.log" \
    cmake --install "$build" || return 1
  # SDL's licence, then Debian's account of every file's terms in that source (the parts SDL
  # carries from elsewhere among them).
  {
    cat "$source/LICENSE.txt"
    printf '\n\n%s\n\n' "The terms of each file of SDL2's source, as Debian's package libsdl2 $ZB_SDL2_VERSION records them:"
    cat "$source/debian/copyright"
  } >"$ZB_SDL2_PREFIX/LICENSE-SDL2.txt" &&
    touch "$ZB_SDL2_PREFIX/.zb-built"
}

# Configures and builds the Windows build in $1 (the game, and with $2 = tests also the tests,
# the pictures tool and the pace probe), showing its progress (zb_step); on a failure it shows
# what the build said. The build runs no Wine: the tests are listed when ctest runs them
# (tests/windows/stage.sh), in the one Wine prefix made before any of them starts.
zb_build_windows() {
  local dir=$1 tests=OFF
  [ "${2:-}" = tests ] && tests=ON
  zb_build_sdl2_windows || return 1
  mkdir -p "$dir"
  zb_step "Configuring the Windows build ($dir)" "$dir.configure.log" \
    cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/MingwW64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DSDL2_DIR="$PWD/$ZB_SDL2_PREFIX/lib/cmake/SDL2" \
    -DZB_TESTS=$tests -DZB_BENCH=$tests || return 1
  zb_step "Building the game for Windows ($dir)" "$dir.build.log" cmake --build "$dir" -j "$(zb_jobs)"
}

# The zip for Windows players: build/windows/zelbarrovantine-VERSION-windows-x64.zip with the
# .exe, the players' README and the licence texts; prints its path.
zb_package_windows() {
  local build=$ZB_WINDOWS_DIR/game
  zb_build_windows "$build" || return 1
  local version
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
  local name=zelbarrovantine-$version-windows-x64
  local stage=$ZB_WINDOWS_DIR/$name zip=$PWD/$ZB_WINDOWS_DIR/$name.zip
  rm -rf "$stage" "$zip"
  mkdir -p "$stage" || return 1
  cp "$build/zelbarrovantine.exe" "$stage/" &&
    x86_64-w64-mingw32-strip "$stage/zelbarrovantine.exe" &&
    sed "s/@VERSION@/$version/g" data/windows/README.txt.in | sed 's/$/\r/' >"$stage/README.txt" &&
    sed 's/$/\r/' data/copyright >"$stage/COPYRIGHT.txt" &&
    sed 's/$/\r/' "$ZB_SDL2_PREFIX/LICENSE-SDL2.txt" >"$stage/LICENSE-SDL2.txt" || return 1
  (cd "$ZB_WINDOWS_DIR" && zip -q -X -D "$zip" "$name"/zelbarrovantine.exe "$name"/README.txt \
    "$name"/COPYRIGHT.txt "$name"/LICENSE-SDL2.txt) || return 1
  echo "$ZB_WINDOWS_DIR/$name.zip"
}
