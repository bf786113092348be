// The desktop window's caption, which tells a player started from the desktop's menu how to play:
//   Zelbarrovantine — Red: arrow keys · Green: W A D X · Alt+Q quits
// with "computer" in place of the keys of a rider the computer steers; over the network, where
// each machine steers only its own rider with either key set,
//   Zelbarrovantine — you ride Green: arrow keys or W A D X · Alt+Q quits
// and after it any parts
// that other features show there (a pause, a replay's position, the network's state), each in a
// slot of its own, in the order their slots were first filled. Pure: no SDL here.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "riders/Riders.h"

namespace zb {

class WindowCaption {
 public:
  // Who steers `rider`, in place of that rider's keys: "computer", say.
  void SetRider(RiderId rider, std::string who);
  // This machine steers `rider` alone, with any rider's keys (network play).
  void RideOnly(RiderId rider) { own_ = rider; }
  // The part in `slot`; an empty text takes the part away (its slot keeps its place).
  void SetPart(const std::string& slot, std::string text);
  // The whole caption.
  std::string Text() const;

 private:
  // By RiderIndex: each rider's keys as the rider table names them, or who else steers it.
  std::array<std::string, 2> who_ = {KeysOf(RiderId::Red).keysName, KeysOf(RiderId::Green).keysName};
  std::array<bool, 2> steeredOtherwise_ = {false, false};  // by RiderIndex: SetRider was called
  std::optional<RiderId> own_;
  std::vector<std::pair<std::string, std::string>> parts_;  // slot, text
};

}  // namespace zb
