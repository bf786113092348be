// An application icon made from a saved screen image: the image's pixels in the colours the
// surface shows them in, its background transparent, trimmed to what is drawn and fitted into a
// square. The desktop window and the installed icons both show the resting money bag this way;
// the smallest icons, where blending would smear the bag's one-pixel lines, in a sharp form.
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

// The same icon, trimmed, centred and in the same margin, but sharp: reduced by the smallest whole
// number n that fits the drawn part into the inner square (1 when it fits as it is), each icon
// pixel made of one n by n block of image pixels on a grid centred on the drawn part, and given
// exactly one of the image's colours, wholly opaque, or left wholly transparent. A block more than
// half background is transparent; otherwise the darkest colour that covers at least a third of
// the block, so thin dark lines (the $ on the bag) stay, else the colour that covers most of it
// (the lower index on a tie). Empty in the same cases as IconFromImage.
std::vector<std::uint8_t> SharpIconFromImage(const Surface& surface, const std::vector<std::uint8_t>& image,
                                             int size);

}  // namespace zb
