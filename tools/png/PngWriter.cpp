// A small PNG encoder of our own, free of outside libraries: colour indices with the palette they
// show (or, for the icons, colours with alpha), rows filtered so that flat and repeated rows become
// runs, and the runs compressed as repeats in one fixed-code deflate block. A screen of the game
// takes a few kilobytes.
#include "png/PngWriter.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "platform/Surface.h"

namespace zb {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

std::uint32_t Adler32(const Bytes& data) {
  std::uint32_t a = 1, b = 0;
  for (const std::uint8_t v : data) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

void PutBigEndian(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutChunk(Bytes& out, const char type[4], const Bytes& data) {
  PutBigEndian(out, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBigEndian(out, Crc32(out.data() + start, out.size() - start));
}

// Deflate bits go out least significant first; Huffman codes most significant first.
class BitWriter {
 public:
  void Bits(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) Bit((value >> i) & 1u);
  }
  void Code(std::uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1u);
  }
  Bytes Finish() {
    if (used_ > 0) out_.push_back(current_);
    return out_;
  }

 private:
  void Bit(std::uint32_t b) {
    current_ = static_cast<std::uint8_t>(current_ | (b << used_));
    if (++used_ == 8) {
      out_.push_back(current_);
      current_ = 0;
      used_ = 0;
    }
  }
  Bytes out_;
  std::uint8_t current_ = 0;
  int used_ = 0;
};

// The fixed literal/length code of deflate.
void Symbol(BitWriter& w, int symbol) {
  if (symbol < 144) w.Code(0x30u + static_cast<std::uint32_t>(symbol), 8);
  else if (symbol < 256) w.Code(0x190u + static_cast<std::uint32_t>(symbol - 144), 9);
  else if (symbol < 280) w.Code(static_cast<std::uint32_t>(symbol - 256), 7);
  else w.Code(0xC0u + static_cast<std::uint32_t>(symbol - 280), 8);
}

// A repeat of the byte before, `length` 3 to 258 times: a match at distance 1.
void Repeat(BitWriter& w, int length) {
  static constexpr int kBase[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31,
                                  35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  static constexpr int kExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                   3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  int code = 28;
  while (kBase[code] > length) --code;
  Symbol(w, 257 + code);
  w.Bits(static_cast<std::uint32_t>(length - kBase[code]), kExtra[code]);
  w.Code(0, 5);  // distance code 0: distance 1
}

// A zlib stream of one fixed-code block, with its Adler-32.
Bytes Zlib(const Bytes& data) {
  BitWriter w;
  w.Bits(1, 1);  // the last block
  w.Bits(1, 2);  // fixed codes
  std::size_t i = 0;
  while (i < data.size()) {
    // A byte, then the bytes equal to it that follow, as repeats of the byte before.
    Symbol(w, data[i]);
    std::size_t end = i + 1;
    while (end < data.size() && data[end] == data[i]) ++end;
    std::size_t run = end - i - 1;
    for (; run >= 3; run -= std::min<std::size_t>(run, 258)) Repeat(w, static_cast<int>(std::min<std::size_t>(run, 258)));
    for (; run > 0; --run) Symbol(w, data[i]);
    i = end;
  }
  Symbol(w, 256);  // end of block
  Bytes z = {0x78, 0x01};
  const Bytes deflated = w.Finish();
  z.insert(z.end(), deflated.begin(), deflated.end());
  PutBigEndian(z, Adler32(data));
  return z;
}

}  // namespace

std::vector<std::uint8_t> EncodePng(const Surface& surface) {
  constexpr int kW = Surface::kWidth, kH = Surface::kHeight;
  // Each row filtered as it is (0) or as its difference to the row above (2), whichever has
  // fewer changes from byte to byte, so that flat rows and repeated rows both become runs.
  Bytes raw;
  raw.reserve(static_cast<std::size_t>(kH) * (kW + 1));
  auto changes = [](const std::uint8_t* b) {
    int n = 0;
    for (int x = 1; x < kW; ++x) n += b[x] != b[x - 1];
    return n;
  };
  const std::uint8_t* px = surface.Pixels();
  Bytes up(kW);
  for (int y = 0; y < kH; ++y) {
    const std::uint8_t* row = px + static_cast<std::size_t>(y) * kW;
    bool useUp = false;
    if (y > 0) {
      for (int x = 0; x < kW; ++x) up[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(row[x] - row[x - kW]);
      useUp = changes(up.data()) < changes(row);
    }
    raw.push_back(useUp ? 2 : 0);
    if (useUp) raw.insert(raw.end(), up.begin(), up.end());
    else raw.insert(raw.end(), row, row + kW);
  }

  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutBigEndian(header, kW);
  PutBigEndian(header, kH);
  header.insert(header.end(), {8, 3, 0, 0, 0});  // 8-bit indices into a palette
  PutChunk(png, "IHDR", header);
  Bytes palette;
  for (int i = 0; i < Surface::kPaletteSize; ++i) {
    const Rgb6 c = surface.ShownColour(i);
    palette.insert(palette.end(), {Scale6To8(c.r), Scale6To8(c.g), Scale6To8(c.b)});
  }
  PutChunk(png, "PLTE", palette);
  PutChunk(png, "IDAT", Zlib(raw));
  PutChunk(png, "IEND", {});
  return png;
}

std::vector<std::uint8_t> EncodeRgbaPng(int width, int height, const std::vector<std::uint8_t>& rgba) {
  constexpr int kPixelBytes = 4;
  if (width <= 0 || height <= 0 ||
      rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * kPixelBytes) {
    return {};
  }
  const std::size_t rowBytes = static_cast<std::size_t>(width) * kPixelBytes;
  auto changes = [rowBytes](const std::uint8_t* b) {
    int n = 0;
    for (std::size_t i = 1; i < rowBytes; ++i) n += b[i] != b[i - 1];
    return n;
  };
  // Filter 1 leaves a run of equal pixels as zeros, filter 2 a row equal to the one above.
  Bytes raw;
  raw.reserve(static_cast<std::size_t>(height) * (rowBytes + 1));
  Bytes left(rowBytes), up(rowBytes);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = rgba.data() + static_cast<std::size_t>(y) * rowBytes;
    for (std::size_t i = 0; i < rowBytes; ++i) {
      left[i] = static_cast<std::uint8_t>(row[i] - (i >= kPixelBytes ? row[i - kPixelBytes] : 0));
      up[i] = static_cast<std::uint8_t>(row[i] - (y > 0 ? row[i - rowBytes] : 0));
    }
    const int plain = changes(row), byLeft = changes(left.data()), byUp = y > 0 ? changes(up.data()) : plain + 1;
    if (byLeft < plain && byLeft <= byUp) {
      raw.push_back(1);
      raw.insert(raw.end(), left.begin(), left.end());
    } else if (byUp < plain) {
      raw.push_back(2);
      raw.insert(raw.end(), up.begin(), up.end());
    } else {
      raw.push_back(0);
      raw.insert(raw.end(), row, row + rowBytes);
    }
  }
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutBigEndian(header, static_cast<std::uint32_t>(width));
  PutBigEndian(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits a channel, red, green, blue and alpha
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", Zlib(raw));
  PutChunk(png, "IEND", {});
  return png;
}

bool WritePng(const Surface& surface, const std::string& path) {
  const std::vector<std::uint8_t> png = EncodePng(surface);
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  return static_cast<bool>(file);
}

}  // namespace zb
