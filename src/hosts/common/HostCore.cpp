// The key presses, the paused clock and the seed, as every host with a keyboard has them.
#include "hosts/common/HostCore.h"

#include <chrono>

#include "platform/Console.h"

namespace zb {

PressEffect ApplyPress(const KeyResult& result, bool repeat, Console* console) {
  switch (result.action) {
    case KeyAction::Key:
      if (console == nullptr) return PressEffect::Nothing;
      return console->PushKey(result.key) ? PressEffect::Queued : PressEffect::Dropped;
    case KeyAction::Break:
      if (console == nullptr) return PressEffect::Nothing;
      console->PushBreak();
      return PressEffect::Break;
    case KeyAction::Pause:
      // Held where it comes, as the PC's keyboard handler held the program: no key after it is
      // handled before the pause.
      return repeat ? PressEffect::Nothing : PressEffect::Pause;
    case KeyAction::ToggleFullscreen:
      return repeat ? PressEffect::Nothing : PressEffect::ToggleFullscreen;
    case KeyAction::None:
      break;
  }
  return PressEffect::Nothing;
}

PausedPress PressWhilePaused(KeyAction action, KeyPosition position, bool repeat, Console* console) {
  // Only the key pressed last repeats, so a repeat of the Pause key is the press that paused,
  // still held. Any other repeat resumes: a desktop also marks as repeats some presses sent faster
  // than anyone types.
  if (repeat && action == KeyAction::Pause) return PausedPress::Hold;
  if (action == KeyAction::Break) {
    if (console != nullptr) console->PushBreak();
    return PausedPress::Break;
  }
  if (action == KeyAction::ToggleFullscreen) return PausedPress::ToggleFullscreen;
  return ModifierBit(position) < 0 ? PausedPress::Resume : PausedPress::Hold;
}

void PausedClock::Pause(std::int64_t hostMicros) {
  if (paused_) return;
  frozenAt_ = Now(hostMicros);
  pausedAt_ = hostMicros;
  paused_ = true;
}

void PausedClock::Resume(std::int64_t hostMicros) {
  if (!paused_) return;
  pausedMicros_ += hostMicros - pausedAt_;
  paused_ = false;
}

std::uint64_t SeedFromTimeOfDay(std::int64_t clockMicros) {
  using namespace std::chrono;
  const auto wall = system_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(duration_cast<nanoseconds>(wall).count()) ^
         static_cast<std::uint64_t>(clockMicros) << 20;
}

}  // namespace zb
