# Installing the game as a desktop program, and packaging it for Debian with CPack:
#   cmake --install BUILD [--prefix DIR]   the launcher in bin/ (or where CMAKE_INSTALL_BINDIR says,
#                                          games/ for a distribution), the binary out of PATH
#                                          (ZB_GAME_DIR), its desktop entry, icons,
#                                          AppStream metainfo, manual page and copyright notice
#   cpack -G DEB (in BUILD)                a Debian package of the same files; ./play package
#                                          configures a build for it and makes it
# The Debian documentation directory takes the package's name, in lower case.
set(CMAKE_INSTALL_DOCDIR "share/doc/zelbarrovantine" CACHE PATH "Documentation (copyright notice)")
include(GNUInstallDirs)

# The desktop's name for the program: the desktop entry, the metainfo and the icons go by it.
set(ZB_APP_ID "org.zelbarrovantine.Zelbarrovantine" CACHE STRING "Reverse-DNS id of the program on the desktop")
include(${CMAKE_CURRENT_LIST_DIR}/Release.cmake)

set(ZB_DATA "${CMAKE_SOURCE_DIR}/data")
set(ZB_STAGED "${CMAKE_BINARY_DIR}/install")

# The game binary goes out of PATH; the command in the binary directory is a small launcher that
# runs it, saying first in one line why the window cannot open when there is no display.
if(CMAKE_INSTALL_BINDIR STREQUAL "games")
  set(ZB_GAME_DIR_DEFAULT "lib/games/zelbarrovantine")
else()
  set(ZB_GAME_DIR_DEFAULT "${CMAKE_INSTALL_LIBEXECDIR}/zelbarrovantine")
endif()
set(ZB_GAME_DIR "${ZB_GAME_DIR_DEFAULT}" CACHE PATH "Where the game binary is installed, out of PATH")
install(TARGETS zelbarrovantine RUNTIME DESTINATION "${ZB_GAME_DIR}")

# The launcher names the binary, and the desktop entry the launcher, by their full paths, which
# are known only when installing (cmake --install --prefix may change them): they are written then.
install(CODE "
  set(ZB_APP_ID \"${ZB_APP_ID}\")
  foreach(kind EXEC GAME)
    if(kind STREQUAL EXEC)
      set(dir \"${CMAKE_INSTALL_BINDIR}\")
    else()
      set(dir \"${ZB_GAME_DIR}\")
    endif()
    if(IS_ABSOLUTE \"\${dir}\")
      set(ZB_\${kind} \"\${dir}/zelbarrovantine\")
    else()
      set(ZB_\${kind} \"\${CMAKE_INSTALL_PREFIX}/\${dir}/zelbarrovantine\")
    endif()
  endforeach()
  configure_file(\"${ZB_DATA}/zelbarrovantine.desktop.in\" \"${ZB_STAGED}/${ZB_APP_ID}.desktop\" @ONLY)
  configure_file(\"${ZB_DATA}/zelbarrovantine.launcher.in\" \"${ZB_STAGED}/launcher/zelbarrovantine\" @ONLY)
")
install(PROGRAMS "${ZB_STAGED}/launcher/zelbarrovantine" DESTINATION "${CMAKE_INSTALL_BINDIR}")
install(FILES "${ZB_STAGED}/${ZB_APP_ID}.desktop" DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")

configure_file("${ZB_DATA}/zelbarrovantine.metainfo.xml.in" "${ZB_STAGED}/${ZB_APP_ID}.metainfo.xml" @ONLY)
install(FILES "${ZB_STAGED}/${ZB_APP_ID}.metainfo.xml" DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo")

foreach(size 32 64 128 256)
  install(FILES "${ZB_DATA}/icons/zelbarrovantine-${size}.png"
          DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps" RENAME "${ZB_APP_ID}.png")
endforeach()

# The manual page and the changelog, compressed as Debian keeps them (without a time stamp, so
# builds repeat).
# The manual names the command and the game binary where this build installs them.
foreach(kind COMMAND GAME)
  if(kind STREQUAL COMMAND)
    set(dir "${CMAKE_INSTALL_BINDIR}")
  else()
    set(dir "${ZB_GAME_DIR}")
  endif()
  if(NOT IS_ABSOLUTE "${dir}")
    set(dir "${CMAKE_INSTALL_PREFIX}/${dir}")
  endif()
  set(ZB_MAN_${kind} "${dir}/zelbarrovantine")
endforeach()
# Its list of options comes from the program's option table, written in by zb_options as the
# build goes. A cross build, whose tools cannot run here, has no manual page (the Windows zip has
# none either).
set(ZB_DOCS changelog)
if(NOT CMAKE_CROSSCOMPILING)
  configure_file("${ZB_DATA}/zelbarrovantine.6.in" "${ZB_STAGED}/zelbarrovantine.6.in" @ONLY)
  add_custom_command(OUTPUT "${ZB_STAGED}/zelbarrovantine.6"
                     COMMAND zb_options manual "${ZB_STAGED}/zelbarrovantine.6.in" "${ZB_STAGED}/zelbarrovantine.6"
                     DEPENDS zb_options "${ZB_STAGED}/zelbarrovantine.6.in" COMMENT "Writing the manual page")
  list(APPEND ZB_DOCS zelbarrovantine.6)
endif()
configure_file("${ZB_DATA}/changelog.in" "${ZB_STAGED}/changelog" @ONLY)
find_program(ZB_GZIP gzip)
set(ZB_COMPRESSED)
foreach(file ${ZB_DOCS})
  if(ZB_GZIP)
    add_custom_command(OUTPUT "${ZB_STAGED}/${file}.gz"
                       COMMAND "${ZB_GZIP}" -9 -n -c "${ZB_STAGED}/${file}" > "${ZB_STAGED}/${file}.gz"
                       DEPENDS "${ZB_STAGED}/${file}" COMMENT "Compressing ${file}")
    list(APPEND ZB_COMPRESSED "${ZB_STAGED}/${file}.gz")
    set(ZB_INSTALLED_${file} "${ZB_STAGED}/${file}.gz")
  else()
    set(ZB_INSTALLED_${file} "${ZB_STAGED}/${file}")
  endif()
endforeach()
if(ZB_COMPRESSED)
  add_custom_target(zb_compressed_docs ALL DEPENDS ${ZB_COMPRESSED})
elseif(NOT CMAKE_CROSSCOMPILING)
  add_custom_target(zb_manual ALL DEPENDS "${ZB_STAGED}/zelbarrovantine.6")
endif()
if(NOT CMAKE_CROSSCOMPILING)
  install(FILES "${ZB_INSTALLED_zelbarrovantine.6}" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
endif()
install(FILES "${ZB_INSTALLED_changelog}" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

install(FILES "${ZB_DATA}/copyright" DESTINATION "${CMAKE_INSTALL_DOCDIR}")

# The Debian package: dependencies computed by dpkg-shlibdeps from the binary.
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "zelbarrovantine")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Zelbarrovantine developers")
set(CPACK_PACKAGE_CONTACT "${ZB_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")  # zelbarrovantine_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZB_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE "xz")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two riders on one keyboard, their walls and a money bag")
# CPack puts the summary first and indents the rest as the extended description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "A two-player arcade game for one keyboard, or a game controller for each
player. Red and Green ride across an arena drawn in an oblique projection,
and each leaves a wall behind. Crash into a white edge and you lose 100 cash;
catch the money bag that now and then turns up and hops in place, and you win
50 to 149. The first rider above 1000 cash, or whose rival falls below -2000,
wins the match.
.
Playing alone, let the computer ride the other rider (--computer), or watch
it ride both. The Pause key freezes the game; --mute plays it in silence. The
same game also builds for a web browser from its source.")
include(CPack)
