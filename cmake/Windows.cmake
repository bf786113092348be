# The Windows program's own parts, for the target zelbarrovantine: a window program (no console
# window of its own), and its resources: the money-bag icon, made at build time from the icon
# pictures that the pictures tool renders from the game's own bag, the manifest (DPI awareness,
# UTF-8 as the program's code page) and the version information that Explorer shows.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(ZB_ICO "${CMAKE_BINARY_DIR}/generated/zelbarrovantine.ico")
set(ZB_ICON_PNGS)
foreach(size 256 128 64 48 32 24 16)
  list(APPEND ZB_ICON_PNGS "${CMAKE_SOURCE_DIR}/data/icons/zelbarrovantine-${size}.png")
endforeach()
add_custom_command(
  OUTPUT "${ZB_ICO}"
  COMMAND Python3::Interpreter "${CMAKE_SOURCE_DIR}/tools/make_ico.py" "${ZB_ICO}" ${ZB_ICON_PNGS}
  DEPENDS "${CMAKE_SOURCE_DIR}/tools/make_ico.py" ${ZB_ICON_PNGS}
  COMMENT "Making the Windows icon")

string(REPLACE "." "," ZB_VERSION_COMMAS "${PROJECT_VERSION}.0")
set(ZB_WINDOWS_MANIFEST "${CMAKE_SOURCE_DIR}/data/windows/zelbarrovantine.manifest")
configure_file("${CMAKE_SOURCE_DIR}/data/windows/zelbarrovantine.rc.in"
               "${CMAKE_BINARY_DIR}/generated/zelbarrovantine.rc" @ONLY)
set(ZB_RC "${CMAKE_BINARY_DIR}/generated/zelbarrovantine.rc")
# The manifest alone, for the desktop host's tests: they check what it does to file names.
set(ZB_MANIFEST_RC "${CMAKE_BINARY_DIR}/generated/manifest.rc")
file(WRITE "${ZB_MANIFEST_RC}" "1 24 \"${ZB_WINDOWS_MANIFEST}\"\n")
set_source_files_properties("${ZB_MANIFEST_RC}" PROPERTIES OBJECT_DEPENDS "${ZB_WINDOWS_MANIFEST}")
set_source_files_properties("${ZB_RC}" PROPERTIES OBJECT_DEPENDS "${ZB_ICO};${ZB_WINDOWS_MANIFEST}")
target_sources(zelbarrovantine PRIVATE "${ZB_RC}")
set_target_properties(zelbarrovantine PROPERTIES WIN32_EXECUTABLE ON)
# The timer resolution (winmm) and the wide command line (shell32), for the host's Windows part.
target_link_libraries(zb_sdl PRIVATE winmm shell32)
