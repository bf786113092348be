// The page's controllers to the players' key presses: each read's states, compared with the
// controllers already followed, become departures, arrivals and changes for the player assignment.
#include "hosts/web/WebGamepads.h"

namespace zb {
namespace {

PadState StateFrom(const std::int32_t* fields) {
  PadState state;
  for (int b = 0; b < kPadButtonCount; ++b) state.buttons[b] = (fields[1] >> b & 1) != 0;
  // The page keeps them in range; clamping again keeps the conversion defined whatever it sent.
  auto axis = [](std::int32_t v) { return static_cast<std::int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); };
  state.stickX = axis(fields[2]);
  state.stickY = axis(fields[3]);
  return state;
}

}  // namespace

bool WebGamepads::Known(std::int32_t id) const {
  for (int i = 0; i < knownCount_; ++i)
    if (known_[i] == id) return true;
  return false;
}

void WebGamepads::Forget(std::int32_t id) {
  gamepads_.Disconnect(id);
  for (int i = 0; i < knownCount_; ++i) {
    if (known_[i] == id) {
      known_[i] = known_[--knownCount_];
      return;
    }
  }
}

const WebGamepads::Keys& WebGamepads::Read(const std::int32_t* fields, int count) {
  keys_.count = 0;
  keys_.buttonDown = false;
  if (fields == nullptr || count < 0 || count > Gamepads::kMaxControllers) count = 0;
  // Departures first: a freed player goes to the controller that has waited longest, before any
  // newcomer of this read.
  for (int i = knownCount_ - 1; i >= 0; --i) {
    bool present = false;
    for (int p = 0; p < count; ++p) present = present || fields[p * kFields] == known_[i];
    if (!present) {
      Forget(known_[i]);
      cameOrWent_ = true;
    }
  }
  for (int p = 0; p < count; ++p) {
    const std::int32_t id = fields[p * kFields];
    const PadState state = StateFrom(&fields[p * kFields]);
    if (!Known(id)) {
      // What it holds as it arrives gives nothing; it is followed unless kMaxControllers are.
      gamepads_.Connect(id, state);
      if (gamepads_.StateOf(id) != nullptr && knownCount_ < Gamepads::kMaxControllers) {
        known_[knownCount_++] = id;
        cameOrWent_ = true;
      }
      continue;
    }
    const PadState& was = *gamepads_.StateOf(id);
    for (int b = 0; b < kPadButtonCount; ++b) {
      if (state.buttons[b] && !was.buttons[b]) keys_.buttonDown = true;
    }
    for (const KeyPress key : gamepads_.Update(id, state)) {
      if (keys_.count < static_cast<int>(keys_.keys.size())) keys_.keys[keys_.count++] = key;
    }
  }
  return keys_;
}

std::optional<WebGamepads::Line> WebGamepads::TakeLine() {
  const std::int32_t red = gamepads_.ControllerOf(RiderId::Red).value_or(-1);
  const std::int32_t green = gamepads_.ControllerOf(RiderId::Green).value_or(-1);
  if (!cameOrWent_ && red == shownRed_ && green == shownGreen_) return std::nullopt;
  cameOrWent_ = false;
  shownRed_ = red;
  shownGreen_ = green;
  return Line{red, green};
}

}  // namespace zb
