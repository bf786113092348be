// The PNG dump of the screen: a well-formed file (signature, chunk CRCs, zlib stream with its
// Adler-32) whose decoded pixels are what the surface shows, 6-bit levels scaled to 8 bits exactly.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/PngWriter.h"
#include "platform/Surface.h"

namespace zb {
namespace {

// Builds a 32-bit value from four bytes, highest first, the order PNG uses for lengths, sizes and
// CRCs and zlib for its Adler-32. Each byte is widened to unsigned before its shift, so a first
// byte of 0x80 or more cannot reach the sign bit of an int. The caller must have four readable
// bytes at `p`.
std::uint32_t BigEndian(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The CRC-32 of PNG chunks, worked out bit by bit here so that the check does not lean on the
// writer's own arithmetic. It starts from all ones and is inverted at the end.
std::uint32_t Crc(const std::uint8_t* p, std::size_t n) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    // `0u - (c & 1)` is all ones when the low bit is set and 0 otherwise, so the polynomial is
    // mixed in only for a set bit.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

// Stays at size 0 with no pixels when decoding stops before the header is read; the caller must
// check the sizes before indexing `rgb`.
struct DecodedPng {
  std::uint32_t width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // row by row, 3 bytes a pixel
};

// Decodes the PNGs this writer makes (8-bit RGB, no filter, stored deflate blocks), checking
// every CRC and the Adler-32 on the way; fails the test on anything else.
DecodedPng Decode(const std::vector<std::uint8_t>& png) {
  DecodedPng out;
  const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_TRUE(png.size() > 8 && std::equal(signature, signature + 8, png.begin()));
  std::vector<std::uint8_t> zlib;
  std::vector<std::string> types;
  // A chunk has 12 bytes besides its data: 4 of length, 4 of type and 4 of CRC.
  for (std::size_t pos = 8; pos + 12 <= png.size();) {
    const std::uint32_t length = BigEndian(&png[pos]);
    EXPECT_LE(pos + 12 + length, png.size());
    // EXPECT_LE records a failure but carries on, so the test is repeated as a return before the
    // data is read.
    if (pos + 12 + length > png.size()) return out;
    const std::string type(png.begin() + static_cast<std::ptrdiff_t>(pos + 4), png.begin() + static_cast<std::ptrdiff_t>(pos + 8));
    const std::uint8_t* data = &png[pos + 8];
    // The CRC covers the type and the data but not the length field, hence the start at `pos + 4`
    // and the 4 extra bytes.
    EXPECT_EQ(BigEndian(data + length), Crc(&png[pos + 4], length + 4)) << type;
    types.push_back(type);
    if (type == "IHDR") {
      EXPECT_EQ(length, 13u);
      out.width = BigEndian(data);
      out.height = BigEndian(data + 4);
      // 8 bits a sample, colour type 2 (RGB), then the standard compression and filter methods and
      // no interlacing.
      EXPECT_EQ(std::vector<std::uint8_t>(data + 8, data + 13), (std::vector<std::uint8_t>{8, 2, 0, 0, 0}));
    } else if (type == "IDAT") {
      zlib.insert(zlib.end(), data, data + length);
    }
    pos += 12 + length;
  }
  EXPECT_EQ(types, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
  // Two header bytes and four of Adler-32 are the least a zlib stream can have.
  EXPECT_GE(zlib.size(), 6u);
  if (zlib.size() < 6) return out;
  // zlib picks its second byte so that the pair, read as a big-endian number, divides by 31.
  EXPECT_EQ((zlib[0] * 256 + zlib[1]) % 31, 0);
  EXPECT_EQ(zlib[0] & 0x0F, 8) << "deflate";
  std::vector<std::uint8_t> raw;
  std::size_t pos = 2;
  for (bool last = false; !last;) {
    EXPECT_LE(pos + 5, zlib.size());
    if (pos + 5 > zlib.size()) return out;
    last = zlib[pos] & 1;
    EXPECT_EQ(zlib[pos] >> 1, 0) << "stored block";
    // A stored block opens with a flag byte, then its length and the length's complement, both low
    // byte first, unlike PNG's own numbers.
    const unsigned n = zlib[pos + 1] | (zlib[pos + 2] << 8), notN = zlib[pos + 3] | (zlib[pos + 4] << 8);
    EXPECT_EQ(n ^ notN, 0xFFFFu);
    raw.insert(raw.end(), zlib.begin() + static_cast<std::ptrdiff_t>(pos + 5), zlib.begin() + static_cast<std::ptrdiff_t>(pos + 5 + n));
    pos += 5 + n;
  }
  // Adler-32: `a` sums the bytes from 1, `b` sums the values of `a`. A single byte 5 would give a
  // = 6 and b = 6, stored as 0x00060006.
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  EXPECT_EQ(pos + 4, zlib.size());
  EXPECT_EQ(BigEndian(&zlib[pos]), (b << 16) | a);
  // Each row is one filter byte and three bytes a pixel: 1921 bytes for 640 pixels.
  EXPECT_EQ(raw.size(), out.height * (1 + 3 * out.width));
  // The size is tested again in the loop condition so that a stream of the wrong length yields no
  // rows instead of a read past its end.
  for (std::uint32_t y = 0; y < out.height && raw.size() == out.height * (1 + 3 * out.width); ++y) {
    const std::uint8_t* row = &raw[y * (1 + 3 * out.width)];
    EXPECT_EQ(row[0], 0) << "filter of row " << y;
    out.rgb.insert(out.rgb.end(), row + 1, row + 1 + 3 * out.width);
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
  s.SetBkColor(0);
  const DecodedPng png = Decode(EncodePng(s));
  ASSERT_EQ(png.width, 640u);
  ASSERT_EQ(png.height, 480u);
  ASSERT_EQ(png.rgb.size(), 640u * 480u * 3u);
  auto at = [&](int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * 640 + x) * 3;
    return std::vector<int>{png.rgb[i], png.rgb[i + 1], png.rgb[i + 2]};
  };
  EXPECT_EQ(at(0, 0), (std::vector<int>{255, 170, 85}));
  EXPECT_EQ(at(639, 479), (std::vector<int>{0, 255, 170}));
  EXPECT_EQ(at(320, 200), (std::vector<int>{170, 85, 0}));  // brown, register 20
  // 18 * 255 / 63 is 72.86, so this pixel tells rounding from cutting off, which would give 72.
  EXPECT_EQ(at(1, 0), (std::vector<int>{73, 73, 73}));      // 18 of 63
  EXPECT_EQ(EncodePng(s), EncodePng(s)) << "the same screen gives the same bytes";
}

TEST(PngWriter, SixBitLevelsScaleToTheNearestEightBitLevel) {
  for (int level = 0; level < 64; ++level) {
    // Adding half the divisor rounds to nearest in whole numbers: level 18 gives (9180 + 63) / 126
    // = 73.
    const int want = (level * 255 * 2 + 63) / (63 * 2);  // round(level * 255 / 63)
    EXPECT_EQ(Scale6To8(static_cast<std::uint8_t>(level)), want) << level;
  }
  EXPECT_EQ(Scale6To8(63), 255);
  EXPECT_EQ(Scale6To8(42), 170);
  EXPECT_EQ(Scale6To8(21), 85);
  EXPECT_EQ(Scale6To8(0), 0);
}

TEST(PngWriter, WritesTheFileAndReportsAPathItCannotWrite) {
  Surface s;
  const std::string path = testing::TempDir() + "zb_png_writer_test.png";
  ASSERT_TRUE(WritePng(s, path));
  EXPECT_FALSE(WritePng(s, "/nonexistent-directory/x.png"));
}

}  // namespace
}  // namespace zb
