// Writes what the surface shows (each index through its palette entry and DAC register) as a PNG
// file: for failing tests and the README's pictures. Deterministic: the same screen gives the
// same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zb {

class Surface;

// The whole screen as an indexed PNG: 8-bit colour indices, a 16-entry palette of the colours
// they show now (6-bit levels scaled to 8 bits), each row filtered as it is or as its difference
// to the row above, in one fixed-code deflate block.
std::vector<std::uint8_t> EncodePng(const Surface& surface);
// False when the file cannot be written.
bool WritePng(const Surface& surface, const std::string& path);

// A picture of `width` by `height` pixels, four bytes each (red, green, blue, alpha, row by row),
// as an 8-bit RGBA PNG: each row unfiltered, or filtered against the pixel to its left or the
// row above, whichever leaves fewer changes from byte to byte. Empty when `rgba` is not
// width * height * 4 bytes or a side is not positive.
std::vector<std::uint8_t> EncodeRgbaPng(int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace zb
