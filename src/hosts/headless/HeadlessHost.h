// The headless host: the real game with no window, for tests and pictures.
// Supports: a virtual clock that pauses advance without sleeping; keys scripted by tick, by time
// or for the next wait for a key; Ctrl-Break; scripted or seeded random numbers; a speaker log;
// stopping the run at a tick; input sources (the computer rider) at every pause and wait; a run
// that would wait forever for a key ends as a stall.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "platform/Console.h"
#include "platform/Host.h"

namespace zb {

// Thrown out of the run when the script says stop (StopAtTick).
struct HeadlessStop {
  int tick;
};
// Thrown out of the run when the game waits for a key and the script has none left to give.
struct HeadlessStall {
  int tick;
};

struct ToneEvent {
  std::int64_t micros;
  int hz;  // 0: silence
  bool operator==(const ToneEvent&) const = default;
};

class HeadlessHost : public Host {
 public:
  // --- Script ---
  // Queued during the pause that begins tick `tick` (ticks counted from 1 over the whole run), so
  // that tick's keyboard step sees it.
  void KeyAtTick(int tick, KeyPress key) { tickKeys_[tick].push_back(Input{key, false}); }
  void BreakAtTick(int tick) { tickKeys_[tick].push_back(Input{{}, true}); }
  // Queued when the virtual clock reaches `micros`.
  void KeyAtMicros(std::int64_t micros, KeyPress key) { timedKeys_.emplace(micros, Input{key, false}); }
  // Queued, one for each wait, when the game waits for a key and finds none (title, panels).
  void KeyWhenWaiting(KeyPress key) { waitingKeys_.push_back(Input{key, false}); }
  void BreakWhenWaiting() { waitingKeys_.push_back(Input{{}, true}); }
  // RandomBelow gives these values in order (each must lie below the bound asked for); after them
  // it gives `fallback` if set (clamped below the bound), else values of the seeded generator.
  void ScriptRandom(std::vector<int> values) { randomScript_.insert(randomScript_.end(), values.begin(), values.end()); }
  void RandomFallback(std::optional<int> value) { randomFallback_ = value; }
  // The pause that would begin tick `tick` throws HeadlessStop instead: the run stops after
  // tick - 1 ticks.
  void StopAtTick(int tick) { stopAtTick_ = tick; }
  // Called at the start of every pause with the number of the tick it begins, before the input
  // sources look at the screen.
  void OnPause(std::function<void(int tick)> callback) { onPause_ = std::move(callback); }
  // Called every time the game waits for input (the title and panel waits), before the input
  // sources and before the wait takes its scripted key. With input sources added, a wait that
  // finds nothing scripted lets the virtual clock run on, as a real wait would, for up to
  // kIdleWaitLimitMicros; only then is it a stall.
  void OnWait(std::function<void()> callback) { onWait_ = std::move(callback); }
  static constexpr std::int64_t kIdleWaitLimitMicros = 60'000'000;
  // OpenScreen fails: there is no screen.
  void FailOpenScreen() { openFails_ = true; }
  // What TimeOfDaySeed gives, so that SeedFromClock can seed each scripted run differently.
  void SetTimeOfDaySeed(std::uint64_t seed) { timeOfDaySeed_ = seed; }

  // --- What happened ---
  int Ticks() const { return pauses_; }          // pauses so far: the tick being played
  bool ScreenOpen() const { return screenOpen_; }
  int ScreenCloses() const { return screenCloses_; }
  int TextClears() const { return textClears_; }
  int DroppedKeys() const { return droppedKeys_; }
  const std::vector<ToneEvent>& Tones() const { return tones_; }
  const std::vector<int>& RandomBounds() const { return randomBounds_; }

  // --- Host ---
  bool OpenScreen() override;
  void CloseScreen() override;
  void Poll() override;
  std::int64_t NowMicros() override { return now_; }
  void SleepUntil(std::int64_t deadline) override;
  void WaitForInput(std::int64_t maxMicros) override;
  void SetTone(int hz) override { tones_.push_back(ToneEvent{now_, hz}); }
  void ClearTextScreen() override { ++textClears_; }
  std::uint64_t TimeOfDaySeed() override { return timeOfDaySeed_; }
  int RandomBelow(int n) override;

 private:
  struct Input {
    KeyPress key;
    bool isBreak;
  };
  void Deliver(const Input& input);
  void DeliverDueTimedKeys();

  std::int64_t now_ = 0;
  int pauses_ = 0;
  std::optional<int> stopAtTick_;
  std::map<int, std::vector<Input>> tickKeys_;
  std::multimap<std::int64_t, Input> timedKeys_;
  std::deque<Input> waitingKeys_;
  std::deque<int> randomScript_;
  std::optional<int> randomFallback_;
  std::function<void(int)> onPause_;
  std::function<void()> onWait_;
  bool openFails_ = false;
  std::uint64_t timeOfDaySeed_ = 20261222;
  bool screenOpen_ = false;
  int screenCloses_ = 0;
  int textClears_ = 0;
  int droppedKeys_ = 0;
  std::int64_t idleWaitMicros_ = 0;  // virtual time waited for a key since the last input
  std::vector<ToneEvent> tones_;
  std::vector<int> randomBounds_;
};

}  // namespace zb
