// Framed panels: every message and board of the game is drawn with DrawPanel.
#include "draw/Draw.h"
#include "platform/Platform.h"

namespace zb {

void DrawPanel(std::int16_t x1, std::int16_t y1, std::int16_t x2, std::int16_t y2,
               std::int16_t fill, std::int16_t outline) {
  // Both settings stay in force: later text comes out in the outline colour and a later Bar
  // fills in the panel's colour (the cash board erases its numbers that way).
  SetFillStyle(kSolidFill, fill);
  SetColor(outline);
  Bar(x1, y1, x2, y2);
  Rectangle(x1, y1, x2, y2);
}

}  // namespace zb
