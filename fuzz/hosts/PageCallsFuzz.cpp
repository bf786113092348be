// The game's side of the web page's calls, built natively: the page's packed key presses and its
// reads of the game controllers, in any order and with any numbers: unknown key positions, stray
// bits, negative numbers, a count of controllers out of range, ids reused or repeated within one
// read, buttons beyond the ten and axes beyond the 16-bit range. A key gives only what the PC key
// table gives its position and modifiers; the controllers' keys are exactly those the model
// gives (see PadWatch.h), and the line under the canvas names the controllers that steer.
#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "PadWatch.h"
#include "hosts/web/WebGamepads.h"
#include "hosts/web/WebKeys.h"

namespace zb {
namespace {

constexpr int kFields = WebGamepads::kFields;
constexpr int kAllModifiers = (kPageShift | kPageCtrl | kPageAlt | kPageCapsLock | kPageNumLock) << kPageModifierShift;

void Key(FuzzedDataProvider& in) {
  int packed = 0;
  if (in.ConsumeBool()) {
    constexpr int kKeys[] = {kKeyQ, kKeyReturn, kKeyKpEnter, kKeyF11, kKeyPause, kKeyScrollLock, kKeyCancel,
                             kKeyW, kKeyUp, kKeyKp8, kKeyLeftAlt, kKeyRightAlt};
    packed = kKeys[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kKeys) - 1)] |
             in.ConsumeIntegralInRange(0, 31) << kPageModifierShift;
  } else {
    packed = in.ConsumeIntegral<int>();
  }
  const KeyResult got = PageKey(packed);
  if (packed < 0) {
    if (got.action != KeyAction::None) std::abort();
    return;
  }
  // Only the position and the five modifiers count; what the table gives them.
  const int bits = packed >> kPageModifierShift;
  const KeyModifiers mods{(bits & kPageShift) != 0, (bits & kPageCtrl) != 0, (bits & kPageAlt) != 0,
                          (bits & kPageCapsLock) != 0, (bits & kPageNumLock) != 0};
  const int position = packed & kPagePositionMask;
  const KeyResult want = TranslateKey(static_cast<KeyPosition>(position), mods);
  if (got.action != want.action || !(got.key == want.key)) std::abort();
  const KeyResult plain = PageKey((packed & (kPagePositionMask | kAllModifiers)));
  if (got.action != plain.action || !(got.key == plain.key)) std::abort();
  if (got.action == KeyAction::Key && got.key == ExtendedKey(kScanAltQ) && !(position == kKeyQ && mods.alt)) std::abort();
  if (got.action == KeyAction::Break && position != kKeyCancel && !(mods.ctrl && (position == kKeyPause || position == kKeyScrollLock))) {
    std::abort();
  }
}

PadState StateOf(const std::int32_t* entry) {
  PadState state;
  for (int b = 0; b < kPadButtonCount; ++b) state.buttons[b] = (entry[1] >> b & 1) != 0;
  auto axis = [](std::int32_t v) { return static_cast<std::int16_t>(v < -32768 ? -32768 : v > 32767 ? 32767 : v); };
  state.stickX = axis(entry[2]);
  state.stickY = axis(entry[3]);
  return state;
}

class Reads {
 public:
  explicit Reads(FuzzedDataProvider& in) : in_(in) {}

  void Read() {
    int count = in_.ConsumeIntegralInRange(-2, Gamepads::kMaxControllers + 2);
    std::array<std::int32_t, (Gamepads::kMaxControllers + 2) * kFields> fields{};
    const int entries = count < 0 ? 0 : count;
    for (int p = 0; p < entries; ++p) {
      std::int32_t* entry = &fields[static_cast<std::size_t>(p * kFields)];
      entry[0] = in_.ConsumeBool() ? in_.ConsumeIntegralInRange(1, 12) : in_.ConsumeIntegral<std::int32_t>();
      // Mostly the last read's state with one change, so that presses and moves come one by one.
      const PadState* was = watch_.StateOf(entry[0]);
      if (was != nullptr && in_.ConsumeIntegralInRange(0, 3) != 0) {
        for (int b = 0; b < kPadButtonCount; ++b) entry[1] |= was->buttons[b] ? 1 << b : 0;
        entry[2] = was->stickX;
        entry[3] = was->stickY;
        switch (in_.ConsumeIntegralInRange(0, 2)) {
          case 0: entry[1] ^= 1 << in_.ConsumeIntegralInRange(0, 11); break;
          case 1: entry[2] = in_.ConsumeIntegral<std::int16_t>(); break;
          default: entry[3] = in_.ConsumeBool() ? -32768 : in_.ConsumeIntegral<std::int32_t>(); break;
        }
      } else {
        entry[1] = in_.ConsumeIntegral<std::int32_t>();
        entry[2] = in_.ConsumeIntegral<std::int32_t>();
        entry[3] = in_.ConsumeIntegral<std::int32_t>();
      }
    }
    const bool lost = in_.ConsumeIntegralInRange(0, 15) == 0;  // no numbers at all
    const WebGamepads::Keys& keys = pads_.Read(lost ? nullptr : fields.data(), count);
    // The model's view of the same read: departures, then arrivals and changes in order.
    if (lost || count < 0 || count > Gamepads::kMaxControllers) count = 0;
    std::vector<KeyPress> expected;
    std::vector<std::int32_t> leaving;
    WatchIds(leaving);
    for (std::int32_t id : leaving) {
      bool present = false;
      for (int p = 0; p < count; ++p) present = present || fields[static_cast<std::size_t>(p * kFields)] == id;
      if (!present) watch_.Left(id);
    }
    for (int p = 0; p < count; ++p) {
      const std::int32_t* entry = &fields[static_cast<std::size_t>(p * kFields)];
      if (!watch_.Follows(entry[0])) {
        if (pads_.Follows(entry[0])) {
          watch_.Joined(entry[0], StateOf(entry));
          ids_.push_back(entry[0]);
        }
        continue;
      }
      watch_.Change(entry[0], StateOf(entry), pads_.PlayerOf(entry[0]), expected);
    }
    fuzz::ExpectKeys(expected, keys.begin(), keys.end());
    for (std::int32_t id : ids_) {
      if (watch_.Follows(id) != pads_.Follows(id)) std::abort();
    }
    watch_.CheckPlayers([this](std::int32_t id) { return pads_.PlayerOf(id); });
  }

  void Line() {
    const auto line = pads_.TakeLine();
    if (!line) return;
    for (auto [id, player] : {std::pair{line->red, PadPlayer::Red}, std::pair{line->green, PadPlayer::Green}}) {
      if (id == -1) continue;
      if (!pads_.Follows(id) || pads_.PlayerOf(id) != player) std::abort();
    }
    if (line->red != -1 && line->red == line->green) std::abort();
  }

 private:
  void WatchIds(std::vector<std::int32_t>& out) {
    std::vector<std::int32_t> kept;
    for (std::int32_t id : ids_) {
      if (watch_.Follows(id)) {
        out.push_back(id);
        kept.push_back(id);
      }
    }
    ids_ = kept;
  }

  FuzzedDataProvider& in_;
  WebGamepads pads_;
  fuzz::PadWatch watch_;
  std::vector<std::int32_t> ids_;  // the ids the model follows, in no particular order
};

}  // namespace
}  // namespace zb

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  zb::Reads reads(in);
  for (int n = 0; n < 300 && in.remaining_bytes() > 0; ++n) {
    switch (in.ConsumeIntegralInRange(0, 5)) {
      case 0: case 1: zb::Key(in); break;
      case 2: reads.Line(); break;
      default: reads.Read(); break;
    }
  }
  return 0;
}
