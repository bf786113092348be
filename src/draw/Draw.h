// The screens: colour roles, framed panels, the arena and the title screen.
#pragma once

#include <cstdint>
#include <vector>

namespace zb {

// Colour indices and their roles on the field.
constexpr int kBackground = 0;
constexpr int kBlue = 1;
constexpr int kGreenDark = 2;
constexpr int kBagShadow = 3;
constexpr int kRedDark = 4;
constexpr int kNearWall = 5;
constexpr int kFarWall = 6;
constexpr int kLightGrey = 7;
constexpr int kTitleShadow = 8;
constexpr int kGreenLight = 10;
constexpr int kBagBody = 11;
constexpr int kRedLight = 12;
constexpr int kRightWall = 13;
constexpr int kLeftWall = 14;
constexpr int kWhite = 15;

// A framed panel: filled in `fill`, outlined in `outline`; leaves both settings in force.
void DrawPanel(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
               std::int16_t fill, std::int16_t outline);
// The arena's four walls and their colours.
void DrawArena(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2);
// The title screen; captures the resting bag's picture into `restImage` and the raised bag's
// into `hopImage` (the state's BagRestImage and BagHopImage). When either cannot be held, both
// are left empty and the program ends with exit code 1, back in text mode.
void ShowTitleScreen(std::vector<std::uint8_t>& restImage, std::vector<std::uint8_t>& hopImage);

}  // namespace zb
