// Shared pieces of the computer rider's tests: the real game on the headless host with the
// computer at the keyboard, a log of every key it presses, and hand-built obstacles drawn on
// the field before the first tick.
#pragma once

#include <functional>
#include <vector>

#include "platform/Console.h"
#include "platform/Host.h"
#include "platform/Surface.h"
#include "players/ComputerPlayers.h"
#include "players/Field.h"
#include "support/Scenario.h"

namespace zb::test {

// Runs another input source against a console of its own, then passes each key it pressed on to
// the real queue, noting it with the tick it was pressed in.
class KeyLog final : public InputSource {
 public:
  struct Entry {
    int pause;  // 1 for the first pause of the run
    KeyPress key;
  };
  KeyLog(InputSource& inner, Host& host) : inner_(inner), own_(host) {}

  void AtPause(const Surface& screen, Console& keys, std::int64_t now) override {
    ++pauses_;
    inner_.AtPause(screen, own_, now);
    perPause.push_back(Forward(keys));
  }
  void AtWait(const Surface& screen, Console& keys, std::int64_t now) override {
    inner_.AtWait(screen, own_, now);
    waitKeys += Forward(keys);
  }

  std::vector<Entry> pressed;  // at pauses
  std::vector<int> perPause;   // keys pressed at each pause, from the first
  int waitKeys = 0;            // keys pressed while the game waited for one
  // Called with each key pressed at a pause, before it reaches the queue.
  std::function<void(KeyPress)> onPress;

 private:
  int Forward(Console& keys) {
    int n = 0;
    while (own_.QueuedKeys() > 0) {
      const std::uint8_t c = own_.NextKey();
      const KeyPress key = c == 0 ? ExtendedKey(own_.NextKey()) : CharKey(static_cast<char>(c));
      if (onPress) onPress(key);
      pressed.push_back(Entry{pauses_, key});
      keys.PushKey(key);
      ++n;
    }
    return n;
  }

  InputSource& inner_;
  Console own_;
  int pauses_ = 0;
};

// The game with the computer playing `red` and/or `green`, its keys logged; `draw` (if any)
// paints the field at the first pause, after the arena is drawn and before the computer looks.
struct PlayerBed {
  PlayerBed(bool red, bool green) : computer(red, green), log(computer, s.host) {
    s.host.AddInputSource(log);
    s.host.OnPause([this](int tick) {
      if (tick == 1 && draw) draw(s.screen());
      if (onPause) onPause(tick);
    });
  }
  std::function<void(Surface&)> draw;
  std::function<void(int)> onPause;
  Scenario s;
  players::ComputerPlayers computer;
  KeyLog log;
};

// Paints the field points a1..a2 by d1..d2 (both included) in `colour`.
inline void PaintField(Surface& screen, int a1, int d1, int a2, int d2, int colour) {
  for (int d = d1; d <= d2; ++d) {
    for (int a = a1; a <= a2; ++a) screen.PutPixel(a + d, d, colour);
  }
}

// The screen pixel of a field point.
inline int FieldPixel(Surface& screen, int a, int d) { return screen.GetPixel(a + d, d); }

}  // namespace zb::test
