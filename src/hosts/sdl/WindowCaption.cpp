// The window's caption: the game's name, who steers each rider, how to quit, then the other parts.
#include "hosts/sdl/WindowCaption.h"

namespace zb {

void WindowCaption::SetRider(bool red, std::string who) { (red ? red_ : green_) = std::move(who); }

void WindowCaption::SetPart(const std::string& slot, std::string text) {
  for (auto& part : parts_) {
    if (part.first == slot) {
      part.second = std::move(text);
      return;
    }
  }
  if (!text.empty()) parts_.emplace_back(slot, std::move(text));
}

std::string WindowCaption::Text() const {
  std::string text = "Zelbarrovantine \u2014 Red: " + red_ + " \u00b7 Green: " + green_ + " \u00b7 Alt+Q quits";
  for (const auto& part : parts_) {
    if (!part.second.empty()) text += " \u00b7 " + part.second;
  }
  return text;
}

}  // namespace zb
