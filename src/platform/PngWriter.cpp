// A small PNG encoder: 8-bit RGB rows in stored (uncompressed) deflate blocks. Big, but simple,
// exact and free of outside libraries.
#include "platform/PngWriter.h"

#include <array>
#include <fstream>

#include "platform/Surface.h"

namespace zb {
namespace {

// Passing an earlier result as `crc` continues that checksum, because the inversion on entry
// undoes the one on return.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
  // Built once, on the first call, then shared by all later ones.
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      // Eight single-bit steps, low bit first, are folded into each entry, so the loop below needs
      // one lookup per byte.
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // `shift` must be signed: the loop ends when it reaches -8. A value of 640 gives 00 00 02 80.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutChunk(std::vector<std::uint8_t>& out, const char type[4], const std::vector<std::uint8_t>& data) {
  PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
  // Marked after the length is written, because the checksum covers the type and the data but not
  // the length.
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBigEndian(out, Crc32(out.data() + start, out.size() - start));
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const Surface& surface) {
  constexpr int w = Surface::kWidth, h = Surface::kHeight;
  std::vector<std::uint8_t> raw;
  // 480 rows of 1921 bytes, a filter byte and 640 RGB triples each, make 922080 bytes.
  raw.reserve(static_cast<std::size_t>(h) * (1 + 3 * w));
  const std::uint8_t* pixels = surface.Pixels();
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < w; ++x) {
      // Colours are looked up at the time of encoding, so a palette change made after drawing
      // shows in the image.
      const Rgb6 c = surface.ShownColour(pixels[y * w + x]);
      raw.push_back(Scale6To8(c.r));
      raw.push_back(Scale6To8(c.g));
      raw.push_back(Scale6To8(c.b));
    }
  }
  // zlib stream of stored blocks, with its Adler-32.
  std::vector<std::uint8_t> z = {0x78, 0x01};
  // A stored block's length field has 16 bits, so the rows are split into 14 blocks of 65535 bytes
  // and a last one of 4590.
  for (std::size_t pos = 0; pos < raw.size();) {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
    z.push_back(pos + n == raw.size() ? 1 : 0);
    z.push_back(static_cast<std::uint8_t>(n & 0xFF));
    z.push_back(static_cast<std::uint8_t>(n >> 8));
    // The length is repeated with its bits inverted, as deflate requires: 4590 is written EE 11 11
    // EE.
    z.push_back(static_cast<std::uint8_t>(~n & 0xFF));
    z.push_back(static_cast<std::uint8_t>((~n >> 8) & 0xFF));
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos), raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
    pos += n;
  }
  // The sums run over the raw rows, not the block headers, and are reduced at every byte so they
  // cannot overflow.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  PutBigEndian(z, (b << 16) | a);

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  PutBigEndian(header, w);
  PutBigEndian(header, h);
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", z);
  PutChunk(png, "IEND", {});
  return png;
}

bool WritePng(const Surface& surface, const std::string& path) {
  const std::vector<std::uint8_t> png = EncodePng(surface);
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  // A file that could not be opened leaves the stream failed, so the write does nothing and this
  // gives false.
  return static_cast<bool>(file);
}

}  // namespace zb
