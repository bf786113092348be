// The console's three hooks for whatever records, replays or exchanges the input log: an
// observer told of every step and of every key that entered the queue, a gate that decides what
// becomes of the host's own key presses, and a feed that pushes the keys due at a step.
//
// A step is one of the console's calls into the host that collect input (Poll, SleepUntil,
// WaitForInput), numbered from 0 in the order the console makes them. The queue changes only
// inside a step, so the seed and the keys accepted at each step are all there is to a run.
#pragma once

#include <cstdint>

#include "platform/KeyCodes.h"

namespace zb {

class Console;

enum class StepKind : std::uint8_t {
  Poll,   // Host::Poll, from KeyWaiting or NextKey: never blocks
  Pause,  // Host::SleepUntil, a tick's pause (PauseMs)
  Wait,   // Host::WaitForInput, one look of a wait for a key
};

// Told of everything that shapes a run, as it happens. Every method has an empty default.
class StepObserver {
 public:
  virtual ~StepObserver() = default;
  // The seed given to the random numbers (SeedFromClock), once per run.
  virtual void OnSeed(std::uint64_t /*seed*/) {}
  // A step begins: before the feed pushes its keys and before the host is called.
  virtual void OnStep(std::uint64_t /*step*/, StepKind /*kind*/) {}
  // A key entered the queue (the push returned true) at `step`.
  virtual void OnKey(std::uint64_t /*step*/, KeyPress /*key*/) {}
  // Ctrl-Break went in at `step`.
  virtual void OnBreak(std::uint64_t /*step*/) {}
  // RandomBelow(n) gave `value`.
  virtual void OnRandom(int /*n*/, int /*value*/) {}
};

// Decides what becomes of each key the host presses (keyboard, controllers, input sources such as
// the computer rider): let it into the queue now (true), or take it (false) to hold it back
// for a later step (network play) or to refuse it (playback). With no gate every key passes.
class KeyGate {
 public:
  virtual ~KeyGate() = default;
  virtual bool AdmitKey(KeyPress key) = 0;
  virtual bool AdmitBreak() = 0;
};

// Pushes the keys due at a step, with Console::FeedKey and Console::FeedBreak (which pass no
// gate), at the start of the step, before the host is called. It may also give the seed and the
// random numbers instead of the host. It may end the run by throwing ProgramExit.
class KeyFeed {
 public:
  virtual ~KeyFeed() = default;
  virtual void FeedStep(std::uint64_t step, StepKind kind, Console& console) = 0;
  // True, with `seed` set, to seed the random numbers with it instead of the time of day.
  virtual bool FeedSeed(std::uint64_t& /*seed*/) { return false; }
  // True, with `value` set (0 .. n - 1), to give that number instead of the host's generator.
  virtual bool FeedRandom(int /*n*/, int& /*value*/) { return false; }
  // How long the look of a wait for a key that this step makes may last, asked after FeedStep;
  // `usual` (50 ms) unless the feed knows better (a replay, so that a wait lasts as it did).
  virtual std::int64_t LookMicros(std::int64_t usual) { return usual; }
  // At the end of a wait's look, still inside its step: the keys the feed held back until the
  // look had run (a replay's key that came late in its look), pushed as in FeedStep. The game
  // sees them exactly as keys fed at the step's start, since it looks at the queue only after.
  virtual void FeedAfterLook(std::uint64_t /*step*/, Console& /*console*/) {}
};

}  // namespace zb
