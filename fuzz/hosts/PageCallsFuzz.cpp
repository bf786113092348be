// The game's side of the web page's calls, built natively: the page's packed key presses and its
// reads of the game controllers, in any order and with any numbers: unknown key positions, stray
// bits, negative numbers, a count of controllers out of range, ids reused or repeated within one
// read, buttons beyond the ten and axes beyond the 16-bit range. A key gives only what the PC key
// table gives its position and modifiers; the controllers' keys are exactly those the model
// gives (see PadWatch.h), and the line under the canvas names the controllers that steer.
// The input: a byte a call (0-1 a key, 2 the line, 3-5 a read). A key: four bytes, the packed
// number, low first. A read: a byte (the count, byte % 13 - 2; from 0xF0 no numbers at all), then
// eight bytes a controller: its id (below 0xC0 a small number, else a large or negative one),
// a mode (bit 0: the last state with one change: bits 1-2 say which, a button or an axis; bits 4
// and 5: axes beyond the 16-bit range), its buttons (two bytes) and its stick's x and y (two each).
#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "PadWatch.h"
#include "Records.h"
#include "hosts/web/WebGamepads.h"
#include "hosts/web/WebKeys.h"

namespace zb {
namespace {

constexpr int kFields = WebGamepads::kFields;
constexpr int kAllModifiers = (kPageShift | kPageCtrl | kPageAlt | kPageCapsLock | kPageNumLock) << kPageModifierShift;

void Key(fuzz::Records& in) {
  std::uint32_t word = 0;
  for (int i = 0; i < 4; ++i) word |= static_cast<std::uint32_t>(in.Byte()) << (8 * i);
  const auto packed = static_cast<int>(word);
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
  explicit Reads(fuzz::Records& in) : in_(in) {}

  void Read() {
    const std::uint8_t head = in_.Byte();
    int count = head % 13 - 2;
    std::array<std::int32_t, (Gamepads::kMaxControllers + 2) * kFields> fields{};
    const int entries = count < 0 ? 0 : count;
    for (int p = 0; p < entries; ++p) {
      std::array<std::uint8_t, 8> r{};
      in_.Next(r);
      std::int32_t* entry = &fields[static_cast<std::size_t>(p * kFields)];
      entry[0] = r[0] < 0xC0 ? r[0] % 13 : -static_cast<std::int32_t>(r[0]) * 1000003;
      const auto x = static_cast<std::int16_t>(fuzz::Word(r[4], r[5]));
      const auto y = static_cast<std::int16_t>(fuzz::Word(r[6], r[7]));
      // Mostly the last read's state with one change, so that presses and moves come one by one.
      const PadState* was = watch_.StateOf(entry[0]);
      if (was != nullptr && (r[1] & 1) != 0) {
        for (int b = 0; b < kPadButtonCount; ++b) entry[1] |= was->buttons[b] ? 1 << b : 0;
        entry[2] = was->stickX;
        entry[3] = was->stickY;
        switch ((r[1] >> 1) % 3) {
          case 0: entry[1] ^= 1 << (r[2] % 12); break;
          case 1: entry[2] = x; break;
          default: entry[3] = y; break;
        }
      } else {
        entry[1] = fuzz::Word(r[2], r[3]);
        entry[2] = x * ((r[1] & 0x10) != 0 ? 3 : 1);
        entry[3] = y * ((r[1] & 0x20) != 0 ? 3 : 1);
      }
    }
    const bool lost = head >= 0xF0;  // no numbers at all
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
    for (auto [id, player] : {std::pair{line->red, RiderId::Red}, std::pair{line->green, RiderId::Green}}) {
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

  fuzz::Records& in_;
  WebGamepads pads_;
  fuzz::PadWatch watch_;
  std::vector<std::int32_t> ids_;  // the ids the model follows, in no particular order
};

}  // namespace
}  // namespace zb

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zb::fuzz::Records in(data, size);
  zb::Reads reads(in);
  std::array<std::uint8_t, 1> call{};
  for (int n = 0; n < 300 && in.Next(call); ++n) {
    switch (call[0] % 6) {
      case 0: case 1: zb::Key(in); break;
      case 2: reads.Line(); break;
      default: reads.Read(); break;
    }
  }
  return 0;
}
