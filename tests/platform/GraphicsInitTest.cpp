// Registering the driver held in the program, opening the surface and the result code that
// InitGraph leaves, through the game-facing calls on a headless machine.
#include <gtest/gtest.h>

#include <vector>

#include "hosts/headless/HeadlessHost.h"
#include "platform/Machine.h"
#include "platform/Platform.h"

namespace zb {
namespace {

// Exercises the graphics start-up sequence: a driver image is registered, InitGraph opens the
// host's screen, and GraphResult reports how that went. The calls are free functions that take no
// machine, so each test first constructs a Machine on its own host, and they act on the innermost
// one alive. InitGraph takes driver and mode as variables because a failure is also written back
// into driver.
TEST(GraphicsInit, DriverImageAcceptedDamagedOrShortImagesRefused) {
  HeadlessHost host;
  Machine machine(host);
  std::vector<unsigned char> damaged(kVgaDriverImage, kVgaDriverImage + kVgaDriverImageSize);
  // One flipped bit at unchanged length, so the size alone cannot give the damage away.
  damaged[9] ^= 0x40;
  EXPECT_LT(RegisterDriver(damaged.data(), damaged.size()), 0);
  EXPECT_LT(RegisterDriver(kVgaDriverImage, kVgaDriverImageSize - 1), 0);
  EXPECT_LT(RegisterDriver(nullptr, 0), 0);
  EXPECT_FALSE(machine.driverRegistered);
  int driver = kVga, mode = kVgaHi;
  InitGraph(driver, mode, "");
  EXPECT_NE(GraphResult(), 0) << "no driver registered";
  EXPECT_FALSE(host.ScreenOpen());

  EXPECT_GE(RegisterDriver(kVgaDriverImage, kVgaDriverImageSize), 0);
  EXPECT_LT(RegisterDriver(damaged.data(), damaged.size()), 0);
  EXPECT_TRUE(machine.driverRegistered) << "a refused image leaves the good one registered";
}

TEST(GraphicsInit, InitGraphOpensAClearedDefaultSurfaceAndGraphResultResets) {
  HeadlessHost host;
  Machine machine(host);
  ASSERT_GE(RegisterDriver(kVgaDriverImage, kVgaDriverImageSize), 0);
  // Drawing works before the screen is open; this dirties pixels, colour and palette so that the
  // reset by InitGraph shows.
  SetColor(4);
  SetFillStyle(kSolidFill, 4);
  Bar(0, 0, 639, 479);
  SetBkColor(3);
  int driver = kVga, mode = kVgaHi;
  InitGraph(driver, mode, "");
  EXPECT_EQ(GraphResult(), 0);
  EXPECT_TRUE(host.ScreenOpen());
  for (int y = 0; y < 480; y += 7)
    for (int x = 0; x < 640; x += 7) ASSERT_EQ(GetPixel(x, y), 0);
  // Steps of 7 end at (637, 476), so the far corner needs its own check.
  EXPECT_EQ(GetPixel(639, 479), 0);
  EXPECT_EQ(machine.surface.PaletteEntry(0), 0);
  EXPECT_EQ(machine.surface.Colour(), 15);

  RestoreCrtMode();
  EXPECT_FALSE(host.ScreenOpen());
  EXPECT_EQ(host.ScreenCloses(), 1);
}

TEST(GraphicsInit, FailuresLeaveANonZeroResultThatReadingResets) {
  {
    HeadlessHost host;
    // The refusal has to be set up before InitGraph asks for the screen; registration itself still
    // succeeds.
    host.FailOpenScreen();
    Machine machine(host);
    ASSERT_GE(RegisterDriver(kVgaDriverImage, kVgaDriverImageSize), 0);
    int driver = kVga, mode = kVgaHi;
    InitGraph(driver, mode, "");
    EXPECT_LT(GraphResult(), 0);
    EXPECT_EQ(GraphResult(), 0) << "reading the result resets it";
    EXPECT_LT(driver, 0);
    EXPECT_FALSE(host.ScreenOpen());
  }
  {
    HeadlessHost host;
    Machine machine(host);
    ASSERT_GE(RegisterDriver(kVgaDriverImage, kVgaDriverImageSize), 0);
    // The driver is registered and the host willing, which leaves the mode as the cause of the
    // failure.
    int driver = kVga, mode = 1;
    InitGraph(driver, mode, "");
    EXPECT_NE(GraphResult(), 0) << "a mode the driver does not drive";
  }
}

TEST(GraphicsInit, CallsWorkOnTheInnermostMachine) {
  HeadlessHost outerHost, innerHost;
  Machine outer(outerHost);
  PutPixel(1, 1, 5);
  {
    Machine inner(innerHost);
    EXPECT_EQ(GetPixel(1, 1), 0);
    PutPixel(2, 2, 6);
  }
  // Once the inner machine is destroyed, calls go back to the outer one, whose surface kept its
  // own pixel and never received the inner one's.
  EXPECT_EQ(GetPixel(1, 1), 5);
  EXPECT_EQ(GetPixel(2, 2), 0);
}

}  // namespace
}  // namespace zb
