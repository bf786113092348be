// The desktop window's caption, which tells a player started from the desktop's menu how to play:
//   Zelbarrovantine — Red: arrow keys · Green: W A D X · Alt+Q quits
// with "computer" in place of the keys of a rider the computer steers, and after it any parts
// that other features show there (a pause, a replay's position, the network's state), each in a
// slot of its own, in the order their slots were first filled. Pure: no SDL here.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zb {

class WindowCaption {
 public:
  // Who steers Red (`red`) or Green, in place of that rider's keys: "computer", say.
  void SetRider(bool red, std::string who);
  // The part in `slot`; an empty text takes the part away (its slot keeps its place).
  void SetPart(const std::string& slot, std::string text);
  // The whole caption.
  std::string Text() const;

 private:
  std::string red_ = "arrow keys";
  std::string green_ = "W A D X";
  std::vector<std::pair<std::string, std::string>> parts_;  // slot, text
};

}  // namespace zb
