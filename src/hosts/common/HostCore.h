// The rules every host with a keyboard keeps alike: what each kind of key press does, the Pause
// key's hold on the game's clock and what lets it go, when a poll shows the frame, and the seed
// from the time of day. Host-neutral: each host keeps only its machine's side (its events, its
// waits, its clock) and asks these for the rest.
#pragma once

#include <cstdint>

#include "hosts/common/PcKeyboard.h"

namespace zb {

class Console;

// Poll shows a changed frame only if none was shown this recently: every pause shows the frame
// the tick before it finished, and a tick's own key poll, in the middle of its drawing, would
// otherwise show a half-drawn one.
constexpr std::int64_t kPollShowMicros = 50000;

// What a key press outside a pause did, or leaves for the host to do.
enum class PressEffect {
  Nothing,           // the PC gives nothing for it (or there is no console yet)
  Queued,            // its entry went into the console's queue
  Dropped,           // its entry found the queue full and was dropped, as the PC's was
  Break,             // Ctrl-Break went to the console
  Pause,             // the host holds the game until the next press (see PressWhilePaused)
  ToggleFullscreen,  // the host's window changes between fullscreen and a window
};

// Carries out the press that the key table gave as `result` on `console` (none: nothing is
// pushed): a key into its queue, Ctrl-Break as a break. The pause and the fullscreen switch are
// the host's; a repeat of a held key (`repeat`) asks for neither, so holding a key does not
// flicker the window or pause again.
PressEffect ApplyPress(const KeyResult& result, bool repeat, Console* console);

// What a key press does while the Pause key holds the game.
enum class PausedPress {
  Hold,              // nothing: a modifier alone, or the Pause key's own repeat
  Resume,            // the game goes on; the press itself reaches no one
  Break,             // Ctrl-Break: the game goes on and the break went to the console
  ToggleFullscreen,  // the window's own key: the host switches and the game stays held
};

// The rule of a press while paused: any key resumes but a modifier alone (at `position`) or the
// Pause key's repeat; Ctrl-Break also breaks (pushed to `console`, when there is one); the
// fullscreen switch keeps the pause. `action` is what the key table gives the press.
PausedPress PressWhilePaused(KeyAction action, KeyPosition position, bool repeat, Console* console);

// The game's clock beside the host's own: it stands still while the Pause key holds the game,
// and the time spent paused never enters it, so the game's ticks and waits go on after a pause
// exactly where they stopped. Times are microseconds; the host's clock must be monotonic.
class PausedClock {
 public:
  // The game's time when the host's clock reads `hostMicros`.
  std::int64_t Now(std::int64_t hostMicros) const { return paused_ ? frozenAt_ : hostMicros - pausedMicros_; }
  // The game's clock stops at `hostMicros` (nothing while already paused).
  void Pause(std::int64_t hostMicros);
  // It goes on from where it stopped; the time since Pause is left out of it from now on
  // (nothing while not paused).
  void Resume(std::int64_t hostMicros);
  bool Paused() const { return paused_; }
  // All the host's time spent paused so far: the host's clock is the game's plus this, outside a
  // pause.
  std::int64_t PausedMicros() const { return pausedMicros_; }

 private:
  bool paused_ = false;
  std::int64_t pausedAt_ = 0;  // the host's time when the pause began
  std::int64_t frozenAt_ = 0;  // the game's time when the pause began
  std::int64_t pausedMicros_ = 0;
};

// A value of the time of day that differs from run to run: the wall clock's nanoseconds mixed
// with `clockMicros`, the host's monotonic clock, so that two runs started within the wall
// clock's resolution still differ.
std::uint64_t SeedFromTimeOfDay(std::int64_t clockMicros);

}  // namespace zb
