// The title screen: the two bag pictures it captures, the bags' shapes, the shadowed texts, the
// colours it leaves for the title and for play and its stillness during the title wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "draw/Draw.h"
#include "game/Game.h"
#include "platform/Platform.h"
#include "platform/StrokeFont.h"
#include "support/Scenario.h"

namespace zb {
namespace {

using test::RunEnd;
using test::Scenario;

// A machine with the surface open and the title screen drawn on it.
struct TitleDrawn {
  TitleDrawn() {
    StartGraphics();
    ShowTitleScreen(state.BagRestImage, state.BagHopImage);
  }
  HeadlessHost host;
  Machine machine{host};
  GameState state{};
};

TEST(TitleScreen, CapturesTwoBagPicturesOfFiftyByFiftyFour) {
  TitleDrawn b;
  const std::size_t size = ImageSize(100, 97, 149, 150);
  ASSERT_EQ(b.state.BagRestImage.size(), size);
  ASSERT_EQ(b.state.BagHopImage.size(), ImageSize(491, 97, 540, 150));
  struct Capture {
    const std::vector<std::uint8_t>* image;
    int x1;
  };
  for (const Capture c : {Capture{&b.state.BagRestImage, 100}, Capture{&b.state.BagHopImage, 491}}) {
    // Put on a cleared surface, a picture covers 50 by 54 pixels and repeats the title there.
    auto s = std::make_unique<Surface>();
    s->PutImageXor(100, 100, c.image->data());
    bool sawShadow = false, sawBody = false;
    for (int y = 90; y < 170; ++y) {
      for (int x = 90; x < 170; ++x) {
        const int v = s->GetPixel(x, y);
        const bool inside = x >= 100 && x < 150 && y >= 100 && y < 154;
        if (!inside) {
          ASSERT_EQ(v, 0) << x << "," << y;
          continue;
        }
        // The shadow and sign (3) and the body (11), nothing else.
        ASSERT_TRUE(v == 0 || v == 3 || v == 11) << v;
        ASSERT_EQ(v, b.machine.surface.GetPixel(c.x1 + x - 100, 97 + y - 100));
        sawShadow = sawShadow || v == 3;
        sawBody = sawBody || v == 11;
      }
    }
    EXPECT_TRUE(sawShadow && sawBody);
    for (const auto& [x, y] : {std::pair{100, 100}, std::pair{149, 100}, std::pair{100, 153}, std::pair{149, 153}}) {
      EXPECT_EQ(s->GetPixel(x, y), kBackground) << "corner " << x << "," << y;
    }
  }
}

TEST(TitleScreen, TheRaisedBagIsTheRestingOneNinePixelsUpOverTheSameShadow) {
  TitleDrawn b;
  const Surface& s = b.machine.surface;
  auto lowest = [&s](int x1, int colour) {
    int found = -1;
    for (int y = 90; y < 160; ++y) {
      for (int x = x1; x < x1 + 50; ++x) {
        if (s.GetPixel(x, y) == colour) found = y;
      }
    }
    return found;
  };
  auto highest = [&s](int x1, int colour) {
    for (int y = 90; y < 160; ++y) {
      for (int x = x1; x < x1 + 50; ++x) {
        if (s.GetPixel(x, y) == colour) return y;
      }
    }
    return -1;
  };
  EXPECT_EQ(lowest(100, kBagShadow), lowest(491, kBagShadow));
  EXPECT_EQ(lowest(100, kBagShadow), 147);  // the shadow's centre at y 140, radius 7
  EXPECT_EQ(highest(491, kBagBody), highest(100, kBagBody) - 9);
  // Every body pixel (body, top, less the sign) stands 390 pixels right and 9 up on the right.
  int bodyPixels = 0;
  for (int y = 97; y <= 150; ++y) {
    for (int x = 100; x <= 149; ++x) {
      const bool left = s.GetPixel(x, y) == kBagBody;
      bodyPixels += left;
      ASSERT_EQ(left, s.GetPixel(x + 390, y - 9) == kBagBody) << x << "," << y;
    }
  }
  EXPECT_GT(bodyPixels, 500);
  // The body's widest extent is centred on x 125: 25 pixels into the resting picture, and so
  // 24 into the raised one, which begins at 491.
  int minX = 640, maxX = -1;
  for (int y = 97; y <= 150; ++y) {
    for (int x = 100; x <= 149; ++x) {
      if (s.GetPixel(x, y) == kBagBody) {
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
      }
    }
  }
  EXPECT_EQ(minX + maxX, 2 * 125);
  EXPECT_EQ(maxX - minX, 2 * 17);
}

TEST(TitleScreen, EveryTextIsWhiteOverAGreyCopyTwoPixelsUpAndLeft) {
  TitleDrawn b;
  const Surface& s = b.machine.surface;
  static StrokeFont font;
  if (!font.Loaded()) font.Load(kTriplexFontImage, kTriplexFontImageSize);
  auto white = std::make_unique<Surface>();
  white->SetFont(&font);
  white->SetColor(15);
  white->SetTextStyle(kTriplexFont, kHorizDir, 4);
  white->OutTextXY(192, 112, "Zelbarrovantine");
  white->SetTextStyle(kTriplexFont, kHorizDir, 2);
  white->OutTextXY(252, 152, "Version 1.0");
  white->OutTextXY(302, 227, "by");
  white->OutTextXY(227, 267, "Pomvilderanthus");
  white->OutTextXY(242, 302, "Quellstaduno");
  auto outline = [](int x, int y) {
    return ((x == 150 || x == 490) && y >= 100 && y <= 200) || ((y == 100 || y == 200) && x >= 150 && x <= 490);
  };
  int whites = 0, greys = 0;
  for (int y = 0; y < Surface::kHeight; ++y) {
    for (int x = 0; x < Surface::kWidth; ++x) {
      if (outline(x, y)) continue;
      const int c = s.GetPixel(x, y);
      // White (15) over the grey shadow (8).
      ASSERT_EQ(c == 15, white->GetPixel(x, y) == 15) << x << "," << y;
      whites += c == 15;
      if (c == 15) {
        const int behind = s.GetPixel(x - 2, y - 2);
        ASSERT_TRUE(behind == 8 || behind == 15) << x << "," << y;
      }
      if (c == 8) {
        ++greys;
        ASSERT_EQ(s.GetPixel(x + 2, y + 2), 15) << x << "," << y;
      }
    }
  }
  EXPECT_GT(whites, 1000);
  EXPECT_GT(greys, 200);
}

TEST(TitleScreen, ColoursOnTheTitleAndInPlay) {
  Scenario sc;
  sc.host.KeyWhenWaiting(CharKey(' '));
  Rgb6 titleBackground{}, titleRegister0{}, title3{}, title11{}, title7{}, title8{};
  int titleCorner = -1;
  Rgb6 play0{}, play1{}, play3{}, play11{};
  sc.host.OnPause([&](int tick) {
    if (tick == 1) {
      const Surface& s = sc.machine.surface;
      play0 = s.ShownColour(0);
      play1 = s.ShownColour(1);
      play3 = s.ShownColour(3);
      play11 = s.ShownColour(11);
    }
  });
  sc.host.StopAtTick(2);
  {
    TitleDrawn b;
    const Surface& s = b.machine.surface;
    titleBackground = s.ShownColour(0);
    titleRegister0 = s.DacRegister(0);
    title3 = s.ShownColour(3);
    title11 = s.ShownColour(11);
    title7 = s.ShownColour(7);
    title8 = s.ShownColour(8);
    titleCorner = s.GetPixel(0, 0) + s.GetPixel(639, 0) + s.GetPixel(0, 479) + s.GetPixel(639, 479);
  }
  ASSERT_EQ(sc.Run(), RunEnd::Stopped);
  EXPECT_EQ(titleBackground, (Rgb6{0, 0, 42}));
  EXPECT_EQ(titleRegister0, (Rgb6{18, 18, 18}));
  EXPECT_EQ(title3, (Rgb6{0, 0, 0}));
  EXPECT_EQ(title11, (Rgb6{50, 40, 30}));
  EXPECT_EQ(title7, (Rgb6{42, 42, 42}));
  EXPECT_EQ(title8, (Rgb6{21, 21, 21}));
  EXPECT_EQ(titleCorner, 0);
  EXPECT_EQ(play0, (Rgb6{18, 18, 18}));
  EXPECT_EQ(play1, (Rgb6{0, 0, 42}));
  EXPECT_EQ(play3, (Rgb6{0, 0, 0}));
  EXPECT_EQ(play11, (Rgb6{50, 40, 30}));
}

// Notes the screen and its colours every time the game polls or waits during the title wait.
struct StillnessHost : HeadlessHost {
  void Poll() override {
    Note();
    HeadlessHost::Poll();
  }
  void WaitForInput(std::int64_t maxMicros) override {
    Note();
    HeadlessHost::WaitForInput(maxMicros);
  }
  void Note() {
    if (Ticks() != 0) return;
    std::vector<std::uint8_t> shot(surface_->Pixels(), surface_->Pixels() + Surface::kWidth * Surface::kHeight);
    for (int i = 0; i < 16; ++i) {
      const Rgb6 c = surface_->ShownColour(i);
      shot.insert(shot.end(), {c.r, c.g, c.b});
    }
    shots.push_back(std::move(shot));
  }
  std::vector<std::vector<std::uint8_t>> shots;
};

TEST(TitleScreen, WaitsForAKeyBeforeTheFirstTick) {
  Scenario sc;  // no key ever comes
  ASSERT_EQ(sc.Run(), RunEnd::Stalled);
  EXPECT_EQ(sc.endTick, 0);
  EXPECT_EQ(sc.state.BagRestImage.size(), ImageSize(100, 97, 149, 150));
  sc.Dump("title_screen");
}

TEST(TitleScreen, NothingChangesDuringTheTitleWait) {
  StillnessHost host;
  host.KeyAtMicros(1000000, CharKey(' '));  // the players look at the title for a second
  host.RandomFallback(0);
  host.StopAtTick(1);
  Machine machine{host};
  GameState state{};
  EXPECT_THROW(RunGame(state), HeadlessStop);
  ASSERT_GT(host.shots.size(), 10u);
  for (const auto& shot : host.shots) ASSERT_TRUE(shot == host.shots.front());
  // And it is the complete title, as ShowTitleScreen left it.
  TitleDrawn b;
  EXPECT_TRUE(std::equal(b.machine.surface.Pixels(), b.machine.surface.Pixels() + Surface::kWidth * Surface::kHeight,
                         host.shots.front().begin()));
}

}  // namespace
}  // namespace zb
