// The console services of the PC the game was made for: the keyboard queue with extended keys,
// the pause, the speaker, random numbers, decimal text, the text screen and the exit code.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/InputHooks.h"
#include "platform/KeyCodes.h"

namespace zb {

class Host;

class Console {
 public:
  static constexpr int kQueueSize = 16;

  explicit Console(Host& host) : host_(host) {}

  // --- Filled by the host ---
  // Queues one key press of the host's own; false when it did not enter: the queue is full (the
  // key is dropped) or the gate took it.
  bool PushKey(KeyPress key);
  // Ctrl-Break: the next NextKey ends the program with exit code 255. Counts as a waiting key.
  // The gate may take it too.
  void PushBreak();
  int QueuedKeys() const { return count_; }
  bool BreakPending() const { return breakPending_; }

  // --- The input log's hooks (see InputHooks.h) ---
  // Adds an observer, told in the order added; at most kMaxObservers. False when there is no room.
  bool AddObserver(StepObserver& observer);
  static constexpr int kMaxObservers = 4;
  void SetGate(KeyGate* gate) { gate_ = gate; }
  void SetFeed(KeyFeed* feed) { feed_ = feed; }
  bool HasFeed() const { return feed_ != nullptr; }
  // The feed's pushes: as PushKey and PushBreak, past the gate.
  bool FeedKey(KeyPress key);
  void FeedBreak();
  // Steps begun so far; the one under way (or the last) is StepsBegun() - 1.
  std::uint64_t StepsBegun() const { return steps_; }
  // True while a step's host call is under way, and after a run that ended inside one (the host
  // threw ProgramExit out of it: a closed window, a signal).
  bool InsideStep() const { return insideStep_; }
  // The pace of pauses and waits: 1 as the game sets them, 2 or 4 that many times faster, 0 with
  // no waiting at all. Playback's speed; nothing the game sees changes.
  void SetPace(int divisor) { pace_ = divisor < 0 ? 1 : divisor; }
  int Pace() const { return pace_; }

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
  bool Accept(KeyPress key);
  void AcceptBreak();
  // One step: tells the observers, lets the feed push, then makes the host call.
  template <class HostCall>
  void Step(StepKind kind, HostCall call);
  std::int64_t Paced(std::int64_t micros) const { return pace_ == 0 ? 0 : micros / pace_; }
  // How long one look of a wait for a key may last: the feed's say, else 50 ms.
  std::int64_t LookMicros() const;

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
  std::array<StepObserver*, kMaxObservers> observers_{};
  int observerCount_ = 0;
  KeyGate* gate_ = nullptr;
  KeyFeed* feed_ = nullptr;
  std::uint64_t steps_ = 0;
  bool insideStep_ = false;
  int pace_ = 1;
};

}  // namespace zb
