// What the desktop host reads for X11 without a server: the screen a display name names, and a
// colour level on the window's own field width.
#include <gtest/gtest.h>

#include "hosts/sdl/SdlX11.h"
#include "hosts/sdl/SdlX11Picture.h"

namespace zb {
namespace {

TEST(SdlX11, ScreenOfDisplayName) {
  struct Case {
    const char* name;
    int screen;
  };
  const Case cases[] = {
      {":0", 0},           {":0.1", 1},          {"host:10.2", 2},     {"unix:1.0", 0},
      {"[::1]:0.1", 1},    {"/tmp/x/org.x:0", 0}, {":0.12", 12},       {nullptr, -1},
      {"", -1},            {"host", -1},         {":", -1},            {":0.", -1},
      {":0.x", -1},        {":a", -1},           {":0.1junk", -1},     {":0 .1", -1},
      {":0.99999999999", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(ScreenOfDisplayName(c.name), c.screen) << (c.name ? c.name : "(none)");
}

// A level keeps its place on the scale: 8-bit fields take it as it is, a 10-bit field (depth 30)
// shows 255 as 1023, not 1020.
TEST(SdlX11, ScaleLevelFillsTheField) {
  struct Case {
    int level, bits;
    unsigned scaled;
  };
  const Case cases[] = {
      {0, 8, 0},      {170, 8, 170},  {255, 8, 255},    {0, 10, 0},     {1, 10, 4},
      {85, 10, 341},  {170, 10, 682}, {255, 10, 1023},  {128, 10, 514}, {255, 5, 31},
      {255, 16, 65535},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ScaleLevel(static_cast<std::uint8_t>(c.level), c.bits), c.scaled) << c.level << " on " << c.bits;
  }
  for (int level = 0; level < 256; ++level) {
    EXPECT_EQ(ScaleLevel(static_cast<std::uint8_t>(level), 8), static_cast<unsigned>(level));
  }
}

}  // namespace
}  // namespace zb
