// The page's controllers to the players' key presses: each read's states, compared with the
// controllers already followed, become departures, arrivals and changes for the player assignment.
#include "hosts/web/WebGamepads.h"

#include <emscripten.h>

#include <optional>

namespace zb {
namespace {

// What the page writes for each controller: its number, its buttons (bit i for PadButton i),
// its stick's x and y.
constexpr int kFields = 4;

// Writes the states of up to `max` controllers at `out` (kFields numbers each) and gives how many.
EM_JS(int, zbReadGamepads, (std::int32_t* out, int max), { return Module.zbPage.readGamepads(out, max); });
// The line under the canvas: the controllers of Red and Green, -1 for the keyboard alone.
EM_JS(void, zbShowGamepads, (int red, int green), { Module.zbPage.showGamepads(red, green); });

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

const WebGamepads::Keys& WebGamepads::Read() {
  keys_.count = 0;
  std::array<std::int32_t, Gamepads::kMaxControllers * kFields> fields{};
  int count = zbReadGamepads(fields.data(), Gamepads::kMaxControllers);
  if (count < 0 || count > Gamepads::kMaxControllers) count = 0;
  bool cameOrWent = false;
  // Departures first: a freed player goes to the controller that has waited longest, before any
  // newcomer of this read.
  for (int i = knownCount_ - 1; i >= 0; --i) {
    bool present = false;
    for (int p = 0; p < count; ++p) present = present || fields[p * kFields] == known_[i];
    if (!present) {
      Forget(known_[i]);
      cameOrWent = true;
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
        cameOrWent = true;
      }
      continue;
    }
    for (const KeyPress key : gamepads_.Update(id, state)) {
      if (keys_.count < static_cast<int>(keys_.keys.size())) keys_.keys[keys_.count++] = key;
    }
  }
  ShowPlayers(cameOrWent);
  return keys_;
}

void WebGamepads::ShowPlayers(bool cameOrWent) {
  const std::int32_t red = gamepads_.ControllerOf(PadPlayer::Red).value_or(-1);
  const std::int32_t green = gamepads_.ControllerOf(PadPlayer::Green).value_or(-1);
  if (!cameOrWent && red == shownRed_ && green == shownGreen_) return;
  shownRed_ = red;
  shownGreen_ = green;
  zbShowGamepads(red, green);
}

}  // namespace zb
