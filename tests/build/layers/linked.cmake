# The same tree with the links its includes ask for.
include("${CMAKE_CURRENT_LIST_DIR}/graph.cmake")
list(APPEND ZB_LAYERS_LINKS_lib_mid lib_top)
list(APPEND ZB_LAYERS_LINKS_app lib_loose)
