// The PNG dump of the screen: a well-formed file (signature, chunk CRCs, zlib stream with its
// Adler-32) whose decoded pixels are what the surface shows, 6-bit levels scaled to 8 bits exactly;
// and the RGBA files of the icons, which decode to exactly the bytes they were made from.
// The file is decoded here by an inflate of the test's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "png/PngWriter.h"
#include "platform/Surface.h"

namespace zb {
namespace {

std::uint32_t BigEndian(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

std::uint32_t Crc(const std::uint8_t* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

// Inflates a zlib stream's deflate data from `pos`: stored and fixed-code blocks, any length and
// distance, so that it checks the stream rather than the writer's own way of making it. Fails the
// test on a dynamic-code block, a bad code or a stream that ends early; gives where it stopped.
std::size_t Inflate(const std::vector<std::uint8_t>& z, std::size_t pos, std::vector<std::uint8_t>& out) {
  std::size_t bitPos = pos * 8;
  bool bad = false;
  auto bit = [&]() -> unsigned {
    if (bitPos / 8 >= z.size()) {
      bad = true;
      return 0;
    }
    const unsigned b = (z[bitPos / 8] >> (bitPos % 8)) & 1u;
    ++bitPos;
    return b;
  };
  auto bits = [&](int n) {  // least significant first
    unsigned v = 0;
    for (int i = 0; i < n; ++i) v |= bit() << i;
    return v;
  };
  auto code = [&](int n, unsigned v = 0) {  // most significant first, on top of `v`
    for (int i = 0; i < n; ++i) v = (v << 1) | bit();
    return v;
  };
  // Lengths of symbols 257 .. 285 and distances of codes 0 .. 29, built from their extra bits.
  int lengthBase[29], lengthExtra[29], distBase[30], distExtra[30];
  for (int i = 0; i < 29; ++i) {
    lengthExtra[i] = i < 8 || i == 28 ? 0 : (i - 4) / 4;
    lengthBase[i] = i == 0 ? 3 : i == 28 ? 258 : lengthBase[i - 1] + (1 << lengthExtra[i - 1]);
  }
  for (int i = 0; i < 30; ++i) {
    distExtra[i] = i < 4 ? 0 : (i - 2) / 2;
    distBase[i] = i == 0 ? 1 : distBase[i - 1] + (1 << distExtra[i - 1]);
  }
  for (bool last = false; !last && !bad;) {
    last = bit() == 1;
    const unsigned type = bits(2);
    if (type == 0) {
      bitPos = (bitPos + 7) / 8 * 8;
      const unsigned n = bits(16), notN = bits(16);
      EXPECT_EQ(n ^ notN, 0xFFFFu);
      for (unsigned i = 0; i < n && !bad; ++i) out.push_back(static_cast<std::uint8_t>(bits(8)));
      continue;
    }
    EXPECT_EQ(type, 1u) << "a stored or fixed-code block";
    if (type != 1) return z.size();
    for (;;) {
      int symbol;
      unsigned c = code(7);
      if (c < 0x18) {
        symbol = 256 + static_cast<int>(c);
      } else if (c = code(1, c); c < 0xC0) {
        symbol = static_cast<int>(c) - 0x30;
      } else if (c < 0xC8) {
        symbol = 280 + static_cast<int>(c - 0xC0);
      } else {
        symbol = 144 + static_cast<int>(code(1, c) - 0x190);
      }
      if (bad || symbol == 256) break;
      if (symbol < 256) {
        out.push_back(static_cast<std::uint8_t>(symbol));
        continue;
      }
      EXPECT_LE(symbol, 285);
      if (symbol > 285) return z.size();
      const int length = lengthBase[symbol - 257] + static_cast<int>(bits(lengthExtra[symbol - 257]));
      const unsigned distCode = code(5);
      EXPECT_LT(distCode, 30u);
      if (distCode >= 30) return z.size();
      const std::size_t distance = distBase[distCode] + bits(distExtra[distCode]);
      EXPECT_LE(distance, out.size());
      if (distance > out.size()) return z.size();
      for (int i = 0; i < length; ++i) out.push_back(out[out.size() - distance]);
    }
  }
  EXPECT_FALSE(bad) << "the deflate data ends early";
  return (bitPos + 7) / 8;
}

struct DecodedPng {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgb;   // row by row, 3 bytes a pixel (indexed files)
  std::vector<std::uint8_t> rgba;  // row by row, 4 bytes a pixel (RGBA files)
};

// Undoes the row filters this writer uses: none (0), the byte `bpp` to the left (1), the row
// above (2); fails the test on any other. `raw` holds each row's filter byte and then its bytes.
std::vector<std::uint8_t> Unfilter(const std::vector<std::uint8_t>& raw, std::size_t rowBytes, std::uint32_t height,
                                   std::size_t bpp, bool allowLeft) {
  std::vector<std::uint8_t> out(rowBytes * height);
  for (std::uint32_t y = 0; y < height; ++y) {
    const std::uint8_t filter = raw[y * (1 + rowBytes)];
    const std::uint8_t* in = &raw[y * (1 + rowBytes) + 1];
    EXPECT_TRUE(filter == 0 || filter == 2 || (allowLeft && filter == 1)) << "filter of row " << y;
    for (std::size_t i = 0; i < rowBytes; ++i) {
      const std::size_t at = y * rowBytes + i;
      std::uint8_t base = 0;
      if (filter == 1 && i >= bpp) base = out[at - bpp];
      if (filter == 2 && y > 0) base = out[at - rowBytes];
      out[at] = static_cast<std::uint8_t>(in[i] + base);
    }
  }
  return out;
}

// Decodes the PNGs this writer makes (8-bit palette indices, or 8-bit RGBA), checking every CRC
// and the Adler-32 on the way; fails the test on anything else.
DecodedPng Decode(const std::vector<std::uint8_t>& png) {
  DecodedPng out;
  const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(png.size() > 8 && std::equal(signature, signature + 8, png.begin()));
  std::vector<std::uint8_t> zlib, palette;
  std::vector<std::string> types;
  int colourType = -1;
  for (std::size_t pos = 8; pos + 12 <= png.size();) {
    const std::uint32_t length = BigEndian(&png[pos]);
    EXPECT_LE(pos + 12 + length, png.size());
    if (pos + 12 + length > png.size()) return out;
    const std::string type(png.begin() + static_cast<std::ptrdiff_t>(pos + 4), png.begin() + static_cast<std::ptrdiff_t>(pos + 8));
    const std::uint8_t* data = &png[pos + 8];
    EXPECT_EQ(BigEndian(data + length), Crc(&png[pos + 4], length + 4)) << type;
    types.push_back(type);
    if (type == "IHDR") {
      EXPECT_EQ(length, 13u);
      out.width = BigEndian(data);
      out.height = BigEndian(data + 4);
      colourType = data[9];
      EXPECT_TRUE(colourType == 3 || colourType == 6) << colourType;
      EXPECT_EQ(std::vector<std::uint8_t>(data + 8, data + 13),
                (std::vector<std::uint8_t>{8, static_cast<std::uint8_t>(colourType), 0, 0, 0}));
    } else if (type == "PLTE") {
      palette.assign(data, data + length);
    } else if (type == "IDAT") {
      zlib.insert(zlib.end(), data, data + length);
    }
    pos += 12 + length;
  }
  const bool indexed = colourType == 3;
  EXPECT_EQ(types, indexed ? (std::vector<std::string>{"IHDR", "PLTE", "IDAT", "IEND"})
                           : (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  if (indexed) {
    EXPECT_EQ(palette.size(), 16u * 3u);
  }
  EXPECT_GE(zlib.size(), 6u);
  if (zlib.size() < 6 || (indexed && palette.size() != 16u * 3u) || colourType < 0) return out;
  EXPECT_EQ((zlib[0] * 256 + zlib[1]) % 31, 0);
  EXPECT_EQ(zlib[0] & 0x0F, 8) << "deflate";
  std::vector<std::uint8_t> raw;
  const std::size_t pos = Inflate(zlib, 2, raw);
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  EXPECT_EQ(pos + 4, zlib.size());
  if (pos + 4 != zlib.size()) return out;
  EXPECT_EQ(BigEndian(&zlib[pos]), (b << 16) | a);
  const std::size_t bpp = indexed ? 1 : 4, rowBytes = out.width * bpp;
  EXPECT_EQ(raw.size(), out.height * (1 + rowBytes));
  if (raw.size() != out.height * (1 + rowBytes)) return out;
  const std::vector<std::uint8_t> bytes = Unfilter(raw, rowBytes, out.height, bpp, !indexed);
  if (!indexed) {
    out.rgba = bytes;
    return out;
  }
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    EXPECT_LT(bytes[i], 16) << i % out.width << ", " << i / out.width;
    const std::uint8_t* rgb = &palette[(bytes[i] & 15) * 3];
    out.rgb.insert(out.rgb.end(), rgb, rgb + 3);
  }
  return out;
}

TEST(PngWriter, DecodesToTheShownColoursWithExactScaling) {
  Surface s;
  s.SetRGBPalette(0, 18, 18, 18);
  s.SetRGBPalette(3, 63, 42, 21);  // entry 3 shows register 3
  s.SetRGBPalette(59, 0, 63, 42);  // entry 11 shows register 59
  s.PutPixel(0, 0, 3);
  s.PutPixel(639, 479, 11);
  s.PutPixel(320, 200, 6);
  // Rows that repeat the one above, runs longer than one deflate repeat, and every colour.
  s.SetFillStyle(1, 9);
  s.Bar(10, 300, 629, 420);
  for (int c = 0; c < 16; ++c) {
    s.SetColor(c);
    s.Line(40 + 8 * c, 310, 40 + 8 * c + 100, 410);
  }
  s.SetBkColor(0);
  const DecodedPng png = Decode(EncodePng(s));
  ASSERT_EQ(png.width, 640u);
  ASSERT_EQ(png.height, 480u);
  ASSERT_EQ(png.rgb.size(), 640u * 480u * 3u);
  auto at = [&](int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * 640 + x) * 3;
    return std::vector<int>{png.rgb[i], png.rgb[i + 1], png.rgb[i + 2]};
  };
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const Rgb6 c = s.ShownColour(s.GetPixel(x, y));
      ASSERT_EQ(at(x, y), (std::vector<int>{Scale6To8(c.r), Scale6To8(c.g), Scale6To8(c.b)})) << x << ", " << y;
    }
  }
  EXPECT_EQ(at(0, 0), (std::vector<int>{255, 170, 85}));
  EXPECT_EQ(at(639, 479), (std::vector<int>{0, 255, 170}));
  EXPECT_EQ(at(320, 200), (std::vector<int>{170, 85, 0}));  // brown, register 20
  EXPECT_EQ(at(1, 0), (std::vector<int>{73, 73, 73}));      // 18 of 63
  EXPECT_EQ(EncodePng(s), EncodePng(s)) << "the same screen gives the same bytes";
}

TEST(PngWriter, SixBitLevelsScaleToTheNearestEightBitLevel) {
  for (int level = 0; level < 64; ++level) {
    const int want = (level * 255 * 2 + 63) / (63 * 2);  // round(level * 255 / 63)
    EXPECT_EQ(Scale6To8(static_cast<std::uint8_t>(level)), want) << level;
  }
  EXPECT_EQ(Scale6To8(63), 255);
  EXPECT_EQ(Scale6To8(42), 170);
  EXPECT_EQ(Scale6To8(21), 85);
  EXPECT_EQ(Scale6To8(0), 0);
}

TEST(PngWriter, RgbaPicturesDecodeToTheirExactBytes) {
  // Transparent runs, a flat colour, rows that repeat, a gradient and noise: every filter is used.
  const int w = 37, h = 23;
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
  std::uint32_t noise = 12345;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      noise = noise * 1103515245u + 12345u;
      if (y < 5) continue;  // transparent
      const bool flat = y < 10, repeated = y < 15, ramp = y < 19;
      p[0] = flat ? 200 : repeated ? static_cast<std::uint8_t>(x * 7) : ramp ? static_cast<std::uint8_t>(x + y) : static_cast<std::uint8_t>(noise >> 24);
      p[1] = flat ? 150 : static_cast<std::uint8_t>(noise >> 16);
      p[2] = flat ? 100 : repeated ? 9 : static_cast<std::uint8_t>(noise >> 8);
      p[3] = flat || repeated ? 255 : static_cast<std::uint8_t>(x * 6);
      if (repeated && !flat) p[1] = 77;
    }
  }
  const std::vector<std::uint8_t> png = EncodeRgbaPng(w, h, rgba);
  const DecodedPng decoded = Decode(png);
  EXPECT_EQ(decoded.width, static_cast<std::uint32_t>(w));
  EXPECT_EQ(decoded.height, static_cast<std::uint32_t>(h));
  EXPECT_EQ(decoded.rgba, rgba);
  EXPECT_EQ(EncodeRgbaPng(w, h, rgba), png) << "the same picture gives the same bytes";
  // A buffer of the wrong size, or a side that is not positive, gives no file.
  EXPECT_TRUE(EncodeRgbaPng(w, h + 1, rgba).empty());
  EXPECT_TRUE(EncodeRgbaPng(0, 0, {}).empty());
  EXPECT_TRUE(EncodeRgbaPng(-1, -4, std::vector<std::uint8_t>(16)).empty());
}

TEST(PngWriter, WritesTheFileAndReportsAPathItCannotWrite) {
  Surface s;
  const std::string path = testing::TempDir() + "zb_png_writer_test.png";
  ASSERT_TRUE(WritePng(s, path));
  EXPECT_FALSE(WritePng(s, "/nonexistent-directory/x.png"));
}

}  // namespace
}  // namespace zb
