// The title screen: the game's name and credits on a grey panel, and two money bags, a resting
// one and a raised one, whose surroundings are captured as the bag's only two pictures.
#include <new>
#include <vector>

#include "draw/Draw.h"
#include "platform/Platform.h"

namespace zb {
namespace {

constexpr int kPanelX1 = 150, kPanelY1 = 100, kPanelX2 = 490, kPanelY2 = 200;
constexpr int kTitleSize = 4, kCreditSize = 2, kSignSize = 3;
// The white copy of every text stands this far right of and below its grey shadow.
constexpr int kShadowOffset = 2;

struct TitleText {
  const char* text;
  int x, y;  // where the grey shadow is drawn
};
constexpr TitleText kTitle = {"Zelbarrovantine", 190, 110};
constexpr TitleText kCredits[] = {
    {"Version 1.0", 250, 150},
    {"by", 300, 225},
    {"Pomvilderanthus", 225, 265},
    {"Quellstaduno", 240, 300},
};

// The background stays blue until the match starts; register 0 already holds the dark grey
// that the background shows from then on.
constexpr int kTitleBackground = 1;
constexpr int kPlayBackgroundRegister = 0;
// Registers behind indices 3 and 11: the bag's black shadow and its tan body.
constexpr int kShadowRegister = 3, kBodyRegister = 59;

// The left bag rests; the right one stands 390 pixels further right and, all but its shadow,
// 9 pixels higher.
constexpr int kRestX = 125, kHopX = 515;
constexpr int kShadowY = 140;
constexpr int kRestBodyY = 130, kHopBodyY = 121;
constexpr int kShadowRx = 20, kShadowRy = 7;
constexpr int kBodyRx = 17, kBodyRy = 15;
// The top is a narrow wedge from 70 to 110 degrees, its tip inside the body; PieSlice takes
// the smaller angle as the start.
constexpr int kTopAbove = 8;
constexpr int kTopStartAngle = 110, kTopEndAngle = 70, kTopRadius = 15;
constexpr int kSignLeft = 5, kSignAbove = 13;

// Capture rectangles, corners included: 50 by 54 pixels each, just outside the panel.
constexpr int kCaptureY1 = 97, kCaptureY2 = 150;
constexpr int kRestCaptureX1 = 100, kRestCaptureX2 = 149;
constexpr int kHopCaptureX1 = 491, kHopCaptureX2 = 540;
static_assert(kRestCaptureX2 - kRestCaptureX1 + 1 == 50 && kCaptureY2 - kCaptureY1 + 1 == 54);
static_assert(kHopCaptureX2 - kHopCaptureX1 + 1 == 50);
static_assert(kRestCaptureX2 < kPanelX1 && kHopCaptureX1 > kPanelX2, "captures hold no panel");

void DrawShadowed(const TitleText& t, int colour, int offset) {
  SetColor(colour);
  OutTextXY(t.x + offset, t.y + offset, t.text);
}

// Allocates the image buffer for a rectangle and fills it from the screen.
void Capture(std::vector<std::uint8_t>& image, int x1, int y1, int x2, int y2) {
  image.assign(ImageSize(x1, y1, x2, y2), 0);
  GetImage(x1, y1, x2, y2, image.data());
}

}  // namespace

void ShowTitleScreen(std::vector<std::uint8_t>& restImage, std::vector<std::uint8_t>& hopImage) {
  SetBkColor(kTitleBackground);
  SetRGBPalette(kPlayBackgroundRegister, 18, 18, 18);
  SetTextStyle(kTriplexFont, kHorizDir, kTitleSize);
  DrawPanel(kPanelX1, kPanelY1, kPanelX2, kPanelY2, kLightGrey, kWhite);
  DrawShadowed(kTitle, kTitleShadow, 0);
  DrawShadowed(kTitle, kWhite, kShadowOffset);

  SetTextStyle(kTriplexFont, kHorizDir, kCreditSize);
  SetColor(kTitleShadow);
  for (const TitleText& t : kCredits) OutTextXY(t.x, t.y, t.text);
  SetColor(kWhite);
  for (const TitleText& t : kCredits) OutTextXY(t.x + kShadowOffset, t.y + kShadowOffset, t.text);

  SetRGBPalette(kShadowRegister, 0, 0, 0);
  SetRGBPalette(kBodyRegister, 50, 40, 30);

  SetColor(kBagShadow);
  SetFillStyle(kSolidFill, kBagShadow);
  FillEllipse(kRestX, kShadowY, kShadowRx, kShadowRy);
  FillEllipse(kHopX, kShadowY, kShadowRx, kShadowRy);

  SetColor(kBagBody);
  SetFillStyle(kSolidFill, kBagBody);
  FillEllipse(kRestX, kRestBodyY, kBodyRx, kBodyRy);
  FillEllipse(kHopX, kHopBodyY, kBodyRx, kBodyRy);
  PieSlice(kRestX, kRestBodyY - kTopAbove, kTopStartAngle, kTopEndAngle, kTopRadius);
  PieSlice(kHopX, kHopBodyY - kTopAbove, kTopStartAngle, kTopEndAngle, kTopRadius);

  SetColor(kBagShadow);
  SetTextStyle(kTriplexFont, kHorizDir, kSignSize);
  OutTextXY(kRestX - kSignLeft, kRestBodyY - kSignAbove, "$");
  OutTextXY(kHopX - kSignLeft, kHopBodyY - kSignAbove, "$");

  // The captures come last, after everything else on the screen is drawn. Without its two
  // pictures the game cannot show a bag: like a start-up that cannot open the screen, the
  // program then ends with exit code 1, back in text mode.
  try {
    Capture(restImage, kRestCaptureX1, kCaptureY1, kRestCaptureX2, kCaptureY2);
    Capture(hopImage, kHopCaptureX1, kCaptureY1, kHopCaptureX2, kCaptureY2);
  } catch (const std::bad_alloc&) {
    restImage.clear();
    hopImage.clear();
    RestoreCrtMode();
    ExitWith(1);
  }
}

}  // namespace zb
