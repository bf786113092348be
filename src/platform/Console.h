// The console services of the PC the game was made for: the keyboard queue with extended keys,
// the pause, the speaker, random numbers, decimal text, the text screen and the exit code.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/KeyCodes.h"

namespace zb {

class Host;

class Console {
 public:
  static constexpr int kQueueSize = 16;

  explicit Console(Host& host) : host_(host) {}

  // --- Filled by the host ---
  // Queues one key press; when the queue is full the key is dropped and false returned.
  bool PushKey(KeyPress key);
  // Ctrl-Break: the next NextKey ends the program with exit code 255. Counts as a waiting key.
  void PushBreak();
  int QueuedKeys() const { return count_; }
  bool BreakPending() const { return breakPending_; }
  // For a console that only gathers a host's keys to be passed on (network play): takes the
  // oldest key as it was pushed, and the break, without waiting.
  bool TakeGathered(KeyPress& key) { return TakeQueued(key); }
  bool TakeGatheredBreak() {
    const bool pressed = breakPending_;
    breakPending_ = false;
    return pressed;
  }

  // --- Called by the game, through the game-facing calls ---
  // True when a character can be taken, the second half of an extended key included.
  bool KeyWaiting();
  // Takes the next character, waiting for one if need be; an extended key gives 0, then its scan code.
  std::uint8_t NextKey();
  // Pauses for `ms` milliseconds (0 returns at once).
  void PauseMs(int ms);
  // Starts a square wave of `hz` on the speaker; 18 or less is ignored.
  void ToneOn(int hz);
  void ToneOff();
  // Uniform integer in 0 .. n - 1, 0 when n is 0.
  int RandomBelow(int n);
  void SeedFromClock();
  [[noreturn]] void ExitWith(int code);
  void ClearText();

 private:
  bool TakeQueued(KeyPress& key);

  Host& host_;
  std::array<KeyPress, kQueueSize> queue_{};
  int head_ = 0;
  int count_ = 0;
  bool breakPending_ = false;
  bool scanCodePending_ = false;
  std::uint8_t pendingScanCode_ = 0;
  // Consecutive KeyWaiting calls that found nothing: the second such call in a row sleeps until
  // input comes (briefly), so a loop that polls KeyWaiting is cheap, while one call per tick
  // never stretches the tick.
  int idlePolls_ = 0;
};

}  // namespace zb
