// An application icon made from a saved screen image: the image's pixels in the colours the
// surface shows them in, its background transparent, trimmed to what is drawn and fitted into a
// square. The desktop window and the installed icons both show the resting money bag this way.
#pragma once

#include <cstdint>
#include <vector>

namespace zb {

class Surface;

// `image` is a saved image as GetImage writes it. Gives `size` * `size` pixels, row by row, four
// bytes each (red, green, blue, alpha; colour not premultiplied). Pixels of index 0, the
// background, are transparent; the drawn part, trimmed to its bounding box, keeps its shape and
// is centred with a margin of a sixteenth of `size` on each side, resampled by area (each icon
// pixel is the coverage-weighted mean of the image pixels under it), so it stays sharp when
// enlarged and keeps its detail when reduced. Integer arithmetic only: the same image always
// gives the same bytes. Empty when `size` is not in 1 .. 1024 or the image is malformed or
// holds nothing but background.
std::vector<std::uint8_t> IconFromImage(const Surface& surface, const std::vector<std::uint8_t>& image, int size);

}  // namespace zb
