// The desktop window's caption, which tells a player started from the desktop's menu how to play:
//   Zelbarrovantine — Red: arrow keys · Green: W A D X · Alt+Q quits
// with "computer" in place of the keys of a rider the computer steers, and after it any parts
// that other features show there (a pause, a replay's position, the network's state), each in a
// slot of its own, in the order their slots were first filled. Pure: no SDL here.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "riders/Riders.h"

namespace zb {

class WindowCaption {
 public:
  // Who steers `rider`, in place of that rider's keys: "computer", say.
  void SetRider(RiderId rider, std::string who);
  // The part in `slot`; an empty text takes the part away (its slot keeps its place).
  void SetPart(const std::string& slot, std::string text);
  // The whole caption.
  std::string Text() const;

 private:
  // By RiderIndex: each rider's keys as the rider table names them, or who else steers it.
  std::array<std::string, 2> who_ = {KeysOf(RiderId::Red).keysName, KeysOf(RiderId::Green).keysName};
  std::vector<std::pair<std::string, std::string>> parts_;  // slot, text
};

}  // namespace zb
