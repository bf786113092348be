# A small tree for the layering check: base <- mid <- top; head, headers only, on base; loose
# beside them in a deeper folder (included as loose/); app, an executable, links top and head.
# Its two offences: mid/Mid.cpp includes top/, and app/main.cpp includes loose/.
set(ZB_LAYERS_SOURCE_DIR "${CMAKE_CURRENT_LIST_DIR}")
set(ZB_LAYERS_FOLDER_LIBRARIES "lib_base;lib_mid;lib_top;lib_head;lib_loose")
set(ZB_LAYERS_FOLDER_lib_base "base")
set(ZB_LAYERS_FOLDER_lib_mid "mid")
set(ZB_LAYERS_FOLDER_lib_top "top")
set(ZB_LAYERS_FOLDER_lib_head "head")
set(ZB_LAYERS_FOLDER_lib_loose "deep/loose")
set(ZB_LAYERS_LINKS_lib_base "")
set(ZB_LAYERS_LINKS_lib_mid "lib_base")
set(ZB_LAYERS_LINKS_lib_top "lib_mid;Outside::Library")
set(ZB_LAYERS_LINKS_lib_head "lib_base")
set(ZB_LAYERS_LINKS_lib_loose "")
set(ZB_LAYERS_LINKS_app "lib_top;lib_head")
set(ZB_LAYERS_FILES_app "app/main.cpp")
set(ZB_LAYERS_EXECUTABLES "app")
