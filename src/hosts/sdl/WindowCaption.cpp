// The window's caption: the game's name, who steers each rider, how to quit, then the other parts.
#include "hosts/sdl/WindowCaption.h"

namespace zb {

void WindowCaption::SetRider(RiderId rider, std::string who) {
  who_[RiderIndex(rider)] = std::move(who);
  // Text needs this flag because who_ starts out holding the rider's keys, so its text alone
  // cannot show that someone else steers.
  steeredOtherwise_[RiderIndex(rider)] = true;
}

void WindowCaption::SetPart(const std::string& slot, std::string text) {
  for (auto& part : parts_) {
    if (part.first == slot) {
      part.second = std::move(text);
      return;
    }
  }
  // A slot gets its place in the order at its first non-empty text; clearing an unknown slot adds
  // nothing.
  if (!text.empty()) parts_.emplace_back(slot, std::move(text));
}

std::string WindowCaption::Text() const {
  std::string text = "Zelbarrovantine \u2014 ";
  if (own_) {
    text += std::string("you ride ") + RiderName(*own_) + ": ";
    if (steeredOtherwise_[RiderIndex(*own_)]) {
      text += who_[RiderIndex(*own_)];
    } else {
      // Either key set steers the one own rider, so both are named, "or" going before each but the
      // first.
      for (const RiderId rider : kRiderIds) {
        if (rider != kRiderIds[0]) text += " or ";
        text += KeysOf(rider).keysName;
      }
    }
    text += " \u00b7 ";
  } else {
    for (const RiderId rider : kRiderIds) text += std::string(RiderName(rider)) + ": " + who_[RiderIndex(rider)] + " \u00b7 ";
  }
  text += "Alt+Q quits";
  for (const auto& part : parts_) {
    // The separator comes with the part, so an emptied slot leaves no stray dot.
    if (!part.second.empty()) text += " \u00b7 " + part.second;
  }
  return text;
}

}  // namespace zb
