// The calls the game makes to its platform: the graphics library and the console services.
// This is the only platform header that game/, sim/ and draw/ include. Each call works on the
// machine that the current run has bound (see Machine.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/KeyCodes.h"

namespace zb {

// Ends the program with an exit code. Thrown by ExitWith and caught by the entry of the run
// (RunGame), so the program's end reaches a test as a value and each host cleans up on the way out.
struct ProgramExit {
  int code;
};

// --- Graphics library ---
constexpr int kVga = 9;         // graphics driver number
constexpr int kVgaHi = 2;       // 640 by 480, 16 colours
constexpr int kTriplexFont = 1;
constexpr int kHorizDir = 0;
constexpr int kSolidFill = 1;
constexpr int kXorPut = 1;

// The driver image held in the program: a small descriptor of the one mode it drives.
extern const unsigned char kEgaVgaDriverImage[];
extern const std::size_t kEgaVgaDriverImageSize;
// The Triplex font image held in the program (embedded at build time).
extern const unsigned char kTriplexFontImage[];
extern const std::size_t kTriplexFontImageSize;

// 0 or more when the image is accepted, negative when it is not.
int RegisterBGIdriver(const unsigned char* image, std::size_t size);
int RegisterBGIfont(const unsigned char* image, std::size_t size);
// Opens the surface; the result is left for GraphResult.
void InitGraph(int& driver, int& mode, const char* path);
// 0 after success, negative after a failure; reading it resets it to 0.
int GraphResult();
void RestoreCrtMode();

void SetBkColor(int colour);
void SetRGBPalette(int reg, int r, int g, int b);
void SetColor(int colour);
void SetFillStyle(int pattern, int colour);
void SetTextStyle(int font, int direction, int size);
void Bar(int x1, int y1, int x2, int y2);
void Rectangle(int x1, int y1, int x2, int y2);
void Line(int x1, int y1, int x2, int y2);
void PutPixel(int x, int y, int colour);
int GetPixel(int x, int y);
void FillEllipse(int x, int y, int rx, int ry);
void PieSlice(int x, int y, int startAngle, int endAngle, int radius);
void OutTextXY(int x, int y, const std::string& text);
void ClearViewPort();
std::size_t ImageSize(int x1, int y1, int x2, int y2);
void GetImage(int x1, int y1, int x2, int y2, std::uint8_t* buffer);
void PutImage(int x, int y, const std::uint8_t* buffer, int mode);

// --- Console services ---
bool KeyWaiting();
std::uint8_t NextKey();
void PauseMs(int ms);
void ToneOn(int hz);
void ToneOff();
int RandomBelow(int n);
void SeedFromClock();
// The decimal text of a signed 16-bit value: "-" first when negative, no leading blanks or zeros.
std::string IntToText(std::int16_t value);
void ClearText();
[[noreturn]] void ExitWith(int code);

}  // namespace zb
