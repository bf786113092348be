# Installing the match server as a system service, and its Debian package through CPack (a build
# of the server alone, tools/setup.sh's zb_build_server_package):
#   the binary in CMAKE_INSTALL_BINDIR (games/ for the package: /usr/games, as Debian keeps game
#   servers), its systemd unit in /lib/systemd/system, its manual page (written from --help as the
#   build goes), changelog and copyright notice.
set(CMAKE_INSTALL_DOCDIR "share/doc/zelbarrovantine-server" CACHE PATH "Documentation (copyright notice)")
include(GNUInstallDirs)
include(${CMAKE_CURRENT_LIST_DIR}/Release.cmake)

set(ZB_DATA "${CMAKE_SOURCE_DIR}/data")
set(ZB_STAGED "${CMAKE_BINARY_DIR}/install")
set(ZB_SERVER_UNIT_DIR "/lib/systemd/system" CACHE PATH "Where the systemd unit is installed")

install(TARGETS zelbarrovantine-server RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}")
if(IS_ABSOLUTE "${CMAKE_INSTALL_BINDIR}")
  set(ZB_SERVER_EXEC "${CMAKE_INSTALL_BINDIR}/zelbarrovantine-server")
else()
  set(ZB_SERVER_EXEC "${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/zelbarrovantine-server")
endif()
configure_file("${ZB_DATA}/zelbarrovantine-server.service.in" "${ZB_STAGED}/zelbarrovantine-server.service" @ONLY)
install(FILES "${ZB_STAGED}/zelbarrovantine-server.service" DESTINATION "${ZB_SERVER_UNIT_DIR}")

# The manual page's options are the server's own --help, read from the binary once it is built.
add_custom_command(OUTPUT "${ZB_STAGED}/zelbarrovantine-server.6"
                   COMMAND ${CMAKE_COMMAND} -DSERVER=$<TARGET_FILE:zelbarrovantine-server>
                           -DTEMPLATE=${ZB_DATA}/zelbarrovantine-server.6.in
                           -DOUTPUT=${ZB_STAGED}/zelbarrovantine-server.6
                           -DPROJECT_VERSION=${PROJECT_VERSION} -DZB_RELEASE_DATE=${ZB_RELEASE_DATE}
                           -DZB_SERVER_EXEC=${ZB_SERVER_EXEC} -DZB_SERVER_UNIT_DIR=${ZB_SERVER_UNIT_DIR}
                           -P ${CMAKE_CURRENT_LIST_DIR}/ServerManual.cmake
                   DEPENDS zelbarrovantine-server "${ZB_DATA}/zelbarrovantine-server.6.in"
                           "${CMAKE_CURRENT_LIST_DIR}/ServerManual.cmake"
                   COMMENT "Writing the server's manual page")
configure_file("${ZB_DATA}/zelbarrovantine-server.changelog.in" "${ZB_STAGED}/changelog" @ONLY)
# Compressed as Debian keeps them, without a time stamp, so builds repeat.
find_program(ZB_GZIP gzip REQUIRED)
foreach(file zelbarrovantine-server.6 changelog)
  add_custom_command(OUTPUT "${ZB_STAGED}/${file}.gz"
                     COMMAND "${ZB_GZIP}" -9 -n -c "${ZB_STAGED}/${file}" > "${ZB_STAGED}/${file}.gz"
                     DEPENDS "${ZB_STAGED}/${file}" COMMENT "Compressing ${file}")
endforeach()
add_custom_target(zb_server_docs ALL DEPENDS "${ZB_STAGED}/zelbarrovantine-server.6.gz" "${ZB_STAGED}/changelog.gz")
install(FILES "${ZB_STAGED}/zelbarrovantine-server.6.gz" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6")
install(FILES "${ZB_STAGED}/changelog.gz" DESTINATION "${CMAKE_INSTALL_DOCDIR}")
install(FILES "${ZB_DATA}/zelbarrovantine-server.copyright" DESTINATION "${CMAKE_INSTALL_DOCDIR}" RENAME copyright)

# The Debian package: dependencies computed by dpkg-shlibdeps from the binary. It installs the
# unit and leaves it to the administrator to enable (systemctl enable --now).
set(CPACK_GENERATOR "DEB")
set(CPACK_PACKAGE_NAME "zelbarrovantine-server")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Zelbarrovantine developers")
set(CPACK_PACKAGE_CONTACT "${ZB_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME "DEB-DEFAULT")  # zelbarrovantine-server_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZB_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION "games")
set(CPACK_DEBIAN_PACKAGE_PRIORITY "optional")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE "xz")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "match server for Zelbarrovantine's network play")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Brings two players of Zelbarrovantine together by a code and carries their
messages, over ENet (UDP) for the desktop game and WebSocket (TCP) for the
browser version, on one port; it can serve the browser version's files too.
It never reads the players' messages and logs one line an event to the
journal, never the codes.
.
The package installs the server as a sandboxed systemd service with a user
of its own; enable it with systemctl enable --now zelbarrovantine-server.")
include(CPack)
