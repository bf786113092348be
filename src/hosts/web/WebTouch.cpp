// The page's touch events to the players' key presses: each event as the page packed it, one
// call each, through the finger mapping.
#include "hosts/web/WebTouch.h"

#include <emscripten.h>

#include "riders/Riders.h"

namespace zb {
namespace {

// The page's events: a kind and three numbers, as page/touch.js writes them.
enum TouchEventKind : std::int32_t {
  kTouchArea = 0,    // the window's width
  kTouchDown = 1,    // finger id, x, y
  kTouchMove = 2,
  kTouchUp = 3,
  kTouchCancel = 4,  // finger id
  kTouchPad = 5,     // player (0 Red, 1 Green), direction (1 up, 2 down, 3 left, 4 right)
  kTouchEnd = 6,     // 1 when the game waits at a panel
};
constexpr int kFields = 4;
// The pad event's numbers are the rider table's own codes.
static_assert(RiderIndex(RiderId::Red) == 0 && RiderIndex(RiderId::Green) == 1, "the page's riders");
static_assert(static_cast<int>(Heading::Up) == 1 && static_cast<int>(Heading::Down) == 2 &&
                  static_cast<int>(Heading::Left) == 3 && static_cast<int>(Heading::Right) == 4,
              "the page's directions");

// Writes the next event at `out` (kFields numbers) and gives 1, or gives 0 when there is none.
EM_JS(int, zbTakeTouch, (std::int32_t* out), { return Module.zbPage.takeTouch(out); });

}  // namespace

const WebTouch::Keys& WebTouch::Read() {
  keys_.count = 0;
  keys_.interrupt = false;
  std::array<std::int32_t, kFields> e{};
  while (zbTakeTouch(e.data()) != 0) {
    TouchKeys got;
    switch (e[0]) {
      case kTouchArea: touch_.SetArea(e[1], steering_); break;
      case kTouchDown: got = touch_.Down(e[1], e[2], e[3]); break;
      case kTouchMove: got = touch_.Move(e[1], e[2], e[3]); break;
      case kTouchUp: got = touch_.Up(e[1], e[2], e[3]); break;
      case kTouchCancel: touch_.Cancel(e[1]); break;
      case kTouchPad:
        if ((e[1] == 0 || e[1] == 1) && e[2] >= 1 && e[2] <= 4)
          got = Touch::Pad(static_cast<RiderId>(e[1]), static_cast<Heading>(e[2]));
        break;
      case kTouchEnd: got = Touch::End(e[1] != 0); break;
      default: break;  // nothing the page would send: ignored
    }
    for (const KeyPress key : got) {
      if (keys_.count < Keys::kMax) keys_.keys[keys_.count++] = key;
    }
    keys_.interrupt = keys_.interrupt || got.interrupt;
  }
  return keys_;
}

}  // namespace zb
