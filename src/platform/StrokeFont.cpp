// Placeholder until the font parser lands: accepts nothing, draws nothing.
#include "platform/StrokeFont.h"

namespace zb {

bool StrokeFont::Load(const unsigned char*, std::size_t) { return loaded_ = false; }
void StrokeFont::Draw(Surface&, int, int, std::string_view, int, int) const {}
int StrokeFont::TextWidth(std::string_view, int) const { return 0; }

}  // namespace zb
