// Placeholder: the arena lands with the rounds work.
#include "draw/Draw.h"

namespace zb {
void DrawArena(std::int16_t, std::int16_t, std::int16_t, std::int16_t) {}
}  // namespace zb
