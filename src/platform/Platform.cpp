// The game-facing calls of the graphics library and the console services, on the current machine:
// registering the driver and the font held in the program, opening the surface, drawing, keys.
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/Machine.h"
#include "platform/Platform.h"

namespace zb {

// The VGA driver image: our signature, then the one mode it drives, 640 by 480 in 16 colours.
extern const unsigned char kVgaDriverImage[] = {'Z', 'E', 'L', 'B', 'V', 'G', 'A', 0,
                                                0x80, 0x02, 0xE0, 0x01, 16, 0};
extern const std::size_t kVgaDriverImageSize = sizeof(kVgaDriverImage);

namespace {
// Each failure has its own negative number, which leaves 0 free to mean success in the
// registration calls and in GraphResult.
constexpr int kGrNotDetected = -2;
constexpr int kGrFileNotFound = -3;
constexpr int kGrInvalidDriver = -4;
constexpr int kGrInvalidMode = -10;
constexpr int kGrInvalidFont = -13;

// Looked up again on every drawing call, so drawing follows whichever machine is current at that
// moment.
Surface& Screen() { return CurrentMachine().surface; }
}  // namespace

int RegisterDriver(const unsigned char* image, std::size_t size) {
  Machine& m = CurrentMachine();
  // The order of the tests matters: null and size are settled before memcmp, so exactly 14 bytes
  // are compared, with 640 held as 0x80 0x02 and 480 as 0xE0 0x01, low byte first.
  const bool valid = image != nullptr && size == kVgaDriverImageSize &&
                     std::memcmp(image, kVgaDriverImage, size) == 0;
  // A damaged image is refused and leaves a driver registered before it in place.
  if (valid) m.driverRegistered = true;
  return valid ? 0 : kGrInvalidDriver;
}

int RegisterFont(const unsigned char* image, std::size_t size) {
  Machine& m = CurrentMachine();
  // Unlike the driver's flag, this one is overwritten each time, so a refused image also cancels
  // an earlier registration. A null image never reaches Load.
  m.fontRegistered = image != nullptr && m.font.Load(image, size);
  return m.fontRegistered ? 0 : kGrInvalidFont;
}

// The checks run from driver to mode to host, and the first that fails decides the result: with no
// driver registered it is -3, even if the mode is wrong too. `mode` is only read and the path is
// ignored.
void InitGraph(int& driver, int& mode, const char* /*path*/) {
  Machine& m = CurrentMachine();
  if (!m.driverRegistered) {
    m.graphResult = kGrFileNotFound;
  } else if (driver != kVga || mode != kVgaHi) {
    m.graphResult = kGrInvalidMode;
  } else {
    // The surface is reset and given its font before the host opens the screen, so nothing drawn
    // earlier is there to be shown. The font flag is read here, which is why RegisterFont has to
    // come before InitGraph.
    m.surface.Reset();
    m.surface.SetFont(m.fontRegistered ? &m.font : nullptr);
    if (m.host.OpenScreen()) {
      m.graphicsOpen = true;
      m.graphResult = 0;
      return;
    }
    m.graphResult = kGrNotDetected;
  }
  // Only the failing paths get here, since success returns above and leaves `driver` as kVga.
  driver = m.graphResult;
}

int GraphResult() {
  Machine& m = CurrentMachine();
  // The exchange hands out the old value and stores 0 in one step, so a caller that needs the
  // result twice must keep it: after a failed OpenScreen the first call gives -2, the second 0.
  return std::exchange(m.graphResult, 0);
}

void RestoreCrtMode() {
  Machine& m = CurrentMachine();
  // The flag keeps the host from being asked to close a screen that InitGraph never opened or that
  // an earlier call already closed.
  if (m.graphicsOpen) m.host.CloseScreen();
  m.graphicsOpen = false;
}

void SetBkColor(int colour) { Screen().SetBkColor(colour); }
void SetRGBPalette(int reg, int r, int g, int b) { Screen().SetRGBPalette(reg, r, g, b); }
void SetColor(int colour) { Screen().SetColor(colour); }
void SetFillStyle(int pattern, int colour) { Screen().SetFillStyle(pattern, colour); }
void SetTextStyle(int font, int direction, int size) { Screen().SetTextStyle(font, direction, size); }
void Bar(int x1, int y1, int x2, int y2) { Screen().Bar(x1, y1, x2, y2); }
void Rectangle(int x1, int y1, int x2, int y2) { Screen().Rectangle(x1, y1, x2, y2); }
void Line(int x1, int y1, int x2, int y2) { Screen().Line(x1, y1, x2, y2); }
void PutPixel(int x, int y, int colour) { Screen().PutPixel(x, y, colour); }
int GetPixel(int x, int y) { return Screen().GetPixel(x, y); }
void FillEllipse(int x, int y, int rx, int ry) { Screen().FillEllipse(x, y, rx, ry); }
void PieSlice(int x, int y, int a1, int a2, int r) { Screen().PieSlice(x, y, a1, a2, r); }
void OutTextXY(int x, int y, const std::string& text) { Screen().OutTextXY(x, y, text); }
void ClearViewPort() { Screen().ClearViewPort(); }
// Worked out from the corners alone through a static method, so it needs no current machine.
std::size_t ImageSize(int x1, int y1, int x2, int y2) { return Surface::ImageSize(x1, y1, x2, y2); }
void GetImage(int x1, int y1, int x2, int y2, std::uint8_t* buffer) {
  Screen().GetImage(x1, y1, x2, y2, buffer);
}
void PutImage(int x, int y, const std::uint8_t* buffer, int mode) {
  if (mode == kXorPut && buffer != nullptr) Screen().PutImageXor(x, y, buffer);
}

bool KeyWaiting() { return CurrentMachine().console.KeyWaiting(); }
std::uint8_t NextKey() { return CurrentMachine().console.NextKey(); }
void PauseMs(int ms) { CurrentMachine().console.PauseMs(ms); }
void ToneOn(int hz) { CurrentMachine().console.ToneOn(hz); }
void ToneOff() { CurrentMachine().console.ToneOff(); }
int RandomBelow(int n) { return CurrentMachine().console.RandomBelow(n); }
void SeedFromClock() { CurrentMachine().console.SeedFromClock(); }
void ClearText() { CurrentMachine().console.ClearText(); }
// Declared [[noreturn]], so the console's call has to leave by throwing; coming back from it would
// be undefined behaviour.
void ExitWith(int code) { CurrentMachine().console.ExitWith(code); }

// Widening to int keeps the sign, so -32768 comes out whole.
std::string IntToText(std::int16_t value) { return std::to_string(static_cast<int>(value)); }

}  // namespace zb
