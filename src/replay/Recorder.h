// The recorder: a console observer that writes the input log as the run goes, noting a checksum of
// the screen at every round's end and the way the run ended.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/InputHooks.h"
#include "replay/InputLog.h"

namespace zb {
class Console;
class Host;
}

namespace zb::replay {

class Recorder final : public StepObserver {
 public:
  // Records into `log` (which it clears of keys, checks and ending), with the checksums taken of
  // `screen`. With `recordDraws` it also keeps every random number (a host that scripts them).
  Recorder(InputLog& log, const Surface& screen, bool recordDraws = false);

  // Called at every round's end, once its checksum is in the log, and with the log complete up to
  // that point (not finished, endStep just past the round's end): the moment to save it.
  void OnRoundEnd(std::function<void(const InputLog&)> callback) { onRoundEnd_ = std::move(callback); }

  // Times the waits for a key by `clock`'s NowMicros, so that playback waits as long.
  void UseClock(Host& clock) { clock_ = &clock; }

  // The end of the run, after RunGame returned `exitCode`: the last checksum and the ending.
  void Finish(const Console& console, int exitCode);

  // The log as it stands in the middle of the run: cut at the step under way, so that it plays
  // back to this moment (a "save now" during play).
  InputLog Snapshot(const Console& console) const;

  int RoundsEnded() const { return roundsEnded_; }
  std::uint32_t Ticks() const { return ticks_; }

  void OnSeed(std::uint64_t seed) override;
  void OnStep(std::uint64_t step, StepKind kind) override;
  void OnKey(std::uint64_t step, KeyPress key) override;
  void OnBreak(std::uint64_t step) override;
  void OnRandom(int n, int value) override;

 private:
  void EndWait(std::uint64_t step);

  InputLog& log_;
  const Surface& screen_;
  std::function<void(const InputLog&)> onRoundEnd_;
  std::uint32_t ticks_ = 0;
  bool tickSinceWait_ = false;
  int roundsEnded_ = 0;
  Host* clock_ = nullptr;
  bool inWait_ = false;
  std::int64_t waitStart_ = 0;
  std::uint64_t firstLook_ = 0;
  std::uint32_t looks_ = 0;
  StepKind kind_ = StepKind::Poll;  // of the step under way
};

// Whether the step `kind`, after `tickSinceWait` (a pause came since the last wait), is a round's
// end; updates `tickSinceWait`. One rule for the recorder and the player.
bool IsRoundEnd(StepKind kind, bool& tickSinceWait);

}  // namespace zb::replay
