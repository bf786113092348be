// The recorder's notes: keys with their steps, checksums at round ends, the ending.
#include "replay/Recorder.h"

#include <algorithm>

#include "platform/Console.h"
#include "platform/Host.h"
#include "platform/Surface.h"

namespace zb::replay {

// Only the first Wait after a Pause counts: Pause, Wait, Wait gives false, true, false. Other
// kinds leave the flag alone, so a Poll in between loses nothing.
bool IsRoundEnd(StepKind kind, bool& tickSinceWait) {
  if (kind == StepKind::Pause) {
    tickSinceWait = true;
  } else if (kind == StepKind::Wait && tickSinceWait) {
    tickSinceWait = false;
    return true;
  }
  return false;
}

// The caller's game version, seed value and other flag bits are kept.
Recorder::Recorder(InputLog& log, const Surface& screen, bool recordDraws) : log_(log), screen_(screen) {
  log_.keys.clear();
  log_.checks.clear();
  log_.waits.clear();
  log_.draws.clear();
  log_.seeded = false;
  log_.finished = false;
  log_.endStep = 0;
  log_.exitCode = 0;
  if (recordDraws) {
    log_.flags |= kRandomDraws;
  } else {
    log_.flags &= ~static_cast<std::uint32_t>(kRandomDraws);
  }
}

void Recorder::OnSeed(std::uint64_t seed) {
  log_.seeded = true;
  log_.seed = seed;
}

void Recorder::OnStep(std::uint64_t step, StepKind kind) {
  kind_ = kind;
  if (kind == StepKind::Pause) {
    ++ticks_;
    // A wait that gives way to a tick without a key is dropped and leaves no record.
    inWait_ = false;
  } else if (kind == StepKind::Wait && clock_ != nullptr) {
    if (!inWait_) {
      inWait_ = true;
      waitStart_ = clock_->NowMicros();
      firstLook_ = step;
      looks_ = 0;
    }
    ++looks_;
  }
  // Asked on every step, since the call also updates the flag.
  if (!IsRoundEnd(kind, tickSinceWait_)) return;
  log_.checks.push_back(ScreenCheck{step, ticks_, ScreenChecksum(screen_)});
  ++roundsEnded_;
  // Saved now, the log plays back to this look of the panel's wait and stops.
  log_.endStep = step + 1;
  if (onRoundEnd_) onRoundEnd_(log_);
}

// A key ends the wait it came in. The look in which it came is no full look: played back, it
// lasts what is left of the wait's length, and its key goes in at its end. A wait whose key came
// in its first look (in the browser a look lasts up to a second) is kept too, with no full look.
void Recorder::EndWait(std::uint64_t step) {
  if (!inWait_) return;
  inWait_ = false;
  const std::uint32_t full = looks_ - (kind_ == StepKind::Wait ? 1 : 0);
  const std::int64_t millis = std::clamp<std::int64_t>((clock_->NowMicros() - waitStart_) / 1000, 0, UINT32_MAX);
  if (full == 0 && millis == 0) return;  // nothing to wait for on playback
  log_.waits.push_back(WaitLength{firstLook_, step, static_cast<std::uint32_t>(millis), full});
}

void Recorder::OnKey(std::uint64_t step, KeyPress key) {
  EndWait(step);
  log_.keys.push_back(LoggedKey{step, key, false});
}

void Recorder::OnBreak(std::uint64_t step) {
  EndWait(step);
  log_.keys.push_back(LoggedKey{step, {}, true});
}

void Recorder::OnRandom(int /*n*/, int value) {
  if ((log_.flags & kRandomDraws) != 0) log_.draws.push_back(static_cast<std::uint32_t>(value));
}

void Recorder::Finish(const Console& console, int exitCode) {
  const std::uint64_t begun = console.StepsBegun();
  // With 8 steps begun, a run ended inside a step gets 7, the step under way; one that ended
  // between steps gets 8.
  log_.endStep = console.InsideStep() && begun > 0 ? begun - 1 : begun;
  // Goes in last, even right after a round's check: playback takes a finished log's final check as
  // the program's end, not a round's.
  log_.checks.push_back(ScreenCheck{log_.endStep, ticks_, ScreenChecksum(screen_)});
  log_.finished = true;
  log_.exitCode = exitCode;
}

InputLog Recorder::Snapshot(const Console& console) const {
  if (log_.finished) return log_;
  InputLog now = log_;
  // Set on the copy alone, so recording goes on undisturbed.
  now.endStep = console.StepsBegun();
  return now;
}

// Player compares these sums with logged ones, so changing the byte order would make existing logs
// mismatch.
std::uint32_t ScreenChecksum(const Surface& surface) {
  std::uint32_t hash = 2166136261u;
  auto add = [&hash](std::uint8_t byte) {
    hash ^= byte;
    hash *= 16777619u;
  };
  const std::uint8_t* pixels = surface.Pixels();
  for (int i = 0; i < Surface::kWidth * Surface::kHeight; ++i) add(pixels[i]);
  for (int i = 0; i < Surface::kPaletteSize; ++i) add(static_cast<std::uint8_t>(surface.PaletteEntry(i)));
  for (int i = 0; i < Surface::kDacSize; ++i) {
    const Rgb6 c = surface.DacRegister(i);
    add(c.r);
    add(c.g);
    add(c.b);
  }
  return hash;
}

}  // namespace zb::replay
