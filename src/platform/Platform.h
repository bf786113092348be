// The calls the game makes to its platform: the graphics library and the console services.
// This is the only platform header that game/, sim/ and draw/ include, and no other folder of
// src/ includes it: the hosts and the folders beside the game use the platform's own headers.
// Each call works on the machine that the current run has bound (see Machine.h). platform/ holds
// only the machine the game sees; what the hosts share beyond it (the PC key table, controllers,
// touch, the paused clock) is in hosts/common/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/KeyCodes.h"
#include "platform/ProgramExit.h"

namespace zb {

// --- Graphics library ---
// Coordinates are pixels, (0, 0) top left to (639, 479); colours are indices 0 to 15 (higher
// values keep their low four bits); rectangles and lines include both corners. Every drawing
// call clips to the surface: any coordinate is safe, and a read off the surface gives 0.
// The current colour, fill colour and text size stay in force from call to call until changed;
// only InitGraph resets them.
constexpr int kVga = 9;         // graphics driver number
constexpr int kVgaHi = 2;       // 640 by 480, 16 colours
constexpr int kTriplexFont = 1;
constexpr int kHorizDir = 0;
constexpr int kSolidFill = 1;
constexpr int kXorPut = 1;

// The VGA driver image held in the program: a small descriptor of the one mode it drives.
extern const unsigned char kVgaDriverImage[];
extern const std::size_t kVgaDriverImageSize;
// The Triplex font image held in the program (embedded at build time).
extern const unsigned char kTriplexFontImage[];
extern const std::size_t kTriplexFontImageSize;

// Registers the driver: 0 when the image is the one held in the program, negative otherwise
// (a driver registered before stays registered).
int RegisterDriver(const unsigned char* image, std::size_t size);
// Registers the font: 0 when the image is sound; negative for a damaged one, which is refused,
// and OutTextXY then draws nothing.
int RegisterFont(const unsigned char* image, std::size_t size);
// Opens the surface in `mode` of `driver` (kVga, kVgaHi) and shows it: every pixel 0, default
// palette and DAC registers, colour 15, solid fill in 15, text size 1. The outcome is left for
// GraphResult; on a failure `driver` also takes the (negative) result and nothing is shown.
void InitGraph(int& driver, int& mode, const char* path);
// 0 after the last InitGraph succeeded, negative after it failed; reading it resets it to 0.
int GraphResult();
// Back to text mode: the screen that showed the surface goes away; the surface's contents stay.
void RestoreCrtMode();

// Palette entry 0 takes the DAC register of entry `colour` (register 0 for 0), so every pixel of
// index 0 changes colour at once; values outside 0 to 15 are ignored.
void SetBkColor(int colour);
// DAC register `reg` (0 to 63, others ignored) holds r, g, b (6 bits each) from now on; every
// pixel whose palette entry names it changes colour at once. Never undone within a run.
void SetRGBPalette(int reg, int r, int g, int b);
// The current colour, of lines, outlines and text, until the next SetColor.
void SetColor(int colour);
// The fill colour of Bar, FillEllipse and PieSlice, until the next SetFillStyle. Every fill is
// solid (the game uses kSolidFill only).
void SetFillStyle(int pattern, int colour);
// The text size of OutTextXY (1 to 10, others clamped), until the next SetTextStyle. The font is
// always Triplex and the text always horizontal.
void SetTextStyle(int font, int direction, int size);
// The filled rectangle in the fill colour, no outline; the current colour is not used.
void Bar(int x1, int y1, int x2, int y2);
// The rectangle's four edges in the current colour; the inside is left as it was.
void Rectangle(int x1, int y1, int x2, int y2);
// A solid line one pixel wide in the current colour, both ends included; A to B and B to A
// give the same pixels.
void Line(int x1, int y1, int x2, int y2);
// Sets one pixel to `colour`; the current colour stays as it is.
void PutPixel(int x, int y, int colour);
// The index of the pixel now on the surface, 0 to 15, or 0 off the surface: the game's only
// way to see the field.
int GetPixel(int x, int y);
// The ellipse centred on (x, y), reaching rx and ry from it, filled in the fill colour and then
// outlined in the current colour.
void FillEllipse(int x, int y, int rx, int ry);
// The circular wedge centred on (x, y) from `startAngle` to `endAngle` (degrees counter-clockwise
// from the positive x axis, each taken modulo 360 with an end of 360 kept, exchanged when the
// start is not below the end), filled in the fill colour, arc and both radii in the current colour.
void PieSlice(int x, int y, int startAngle, int endAngle, int radius);
// `text` in the Triplex font at the current text size, in the current colour, its top left at
// (x, y); characters without a glyph draw nothing. Nothing is drawn if the font was refused.
void OutTextXY(int x, int y, const std::string& text);
// Every pixel becomes 0; colours, fill and text size stay as they were.
void ClearViewPort();
// The bytes that GetImage(x1, y1, x2, y2, ...) writes: a 4-byte header (width, height) and one
// byte per pixel; only the header when the corners are the wrong way round or a side is longer
// than 65535.
std::size_t ImageSize(int x1, int y1, int x2, int y2);
// Saves the rectangle's pixels (0 for those off the surface) into `buffer`, which must hold
// ImageSize(x1, y1, x2, y2) bytes; the surface is not changed.
void GetImage(int x1, int y1, int x2, int y2, std::uint8_t* buffer);
// With kXorPut: each saved index is exclusive-ored onto the surface, the image's top left at
// (x, y); index 0 leaves a pixel as it was, and a second put at the same place restores the
// surface. Any other mode, or no buffer, draws nothing.
void PutImage(int x, int y, const std::uint8_t* buffer, int mode);

// --- Console services ---
// True when a character can be taken, the second half of an extended key included; takes
// nothing. It also lets the host collect input and show the frame; when it finds nothing for the
// second time in a row it sleeps briefly in the host's wait, which wakes at once for input, so a
// loop that polls it costs no CPU, while one call a tick never stretches the tick.
bool KeyWaiting();
// Takes the next character, waiting (asleep) for a key if none is there. A key without a
// character gives 0, and the next call gives its scan code at once (never 0; a key with neither
// gives 3). After a Ctrl-Break it empties the queue and ends the program with 255 (ProgramExit),
// with no shutdown: the screen stays in graphics mode.
std::uint8_t NextKey();
// Pauses `ms` milliseconds (0 or less returns at once); the host shows the frame drawn so far
// and keeps input live meanwhile, so keys pressed during the pause wait in the queue.
void PauseMs(int ms);
// Starts a square wave of `hz` on the speaker that lasts until ToneOff; 18 or less is ignored.
void ToneOn(int hz);
// Silences the speaker.
void ToneOff();
// A uniformly distributed integer from 0 to n - 1; 0 when n is 0 or less.
int RandomBelow(int n);
// Seeds the generator behind RandomBelow from the time of day, so each run differs.
void SeedFromClock();
// The decimal text of a signed 16-bit value: "-" first when negative, no leading blanks or zeros.
std::string IntToText(std::int16_t value);
// Clears the whole text screen and leaves the cursor top left.
void ClearText();
// Ends the program with `code`, without a message: throws ProgramExit, which the run's entry
// (RunGame) turns into its result. Nothing after it runs.
[[noreturn]] void ExitWith(int code);

}  // namespace zb
