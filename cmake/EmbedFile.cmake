# Turns a data file into a C++ source that holds its bytes, so the program carries the file in itself.
# Usage: cmake -DINPUT=file -DOUTPUT=out.cpp -P EmbedFile.cmake
if(NOT EXISTS "${INPUT}")
  message(FATAL_ERROR "Font data not found: ${INPUT} (install Debian's hershey-fonts-data)")
endif()
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){32})" "\\1\n" bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"// Generated at build time from the Hershey Roman Triplex font data. Do not edit.\n"
"#include <cstddef>\n"
"namespace zb {\n"
"extern const unsigned char kTriplexFontImage[] = {\n${bytes}\n};\n"
"extern const std::size_t kTriplexFontImageSize = ${size};\n"
"}  // namespace zb\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
