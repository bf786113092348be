// The one place where the platform meets the outside world: showing the framebuffer, input,
// the clock and sleeping, the speaker, leaving graphics mode, the text screen and the exit.
// The surface and the console services reach the outside only through a Host. Each host lives
// in its own folder under hosts/, and the rules they share (the PC key table, what a key press
// does, the Pause key's clock) in hosts/common/, which the game never sees.
//
// A frame: the game draws into the surface, which is memory the game owns, and reads it back;
// the host only shows it. Like a monitor showing video memory, the host shows what the surface
// holds, with no call from the game to ask for it: at the start of every pause (SleepUntil, so
// each tick's drawing is on the screen while the next tick's pause runs) and at every wait for
// a key (WaitForInput), and Poll may show it in between. What the player sees is therefore at
// most one tick old, and a panel is on the screen while it waits for its key.
//
// A key: the host turns each key press of its own (an event of the window system, a controller,
// a scripted key) into the PC's key code, a character or a 0 followed by a scan code, and pushes
// it into the console's one queue (Console::PushKey; a full queue drops it); Ctrl-Break goes in
// as Console::PushBreak. An input source that plays like a person (InputSource, below) pushes
// its keys into the same queue when the host calls it at a pause or a wait. The host collects
// input only inside Poll, SleepUntil and WaitForInput, which the console calls from KeyWaiting,
// NextKey and PauseMs, so the queue changes only at those calls, and the game takes the keys in
// the order they were pushed.
//
// The input log: each of those calls is one step of the run, numbered from 0 in the order the
// console makes them (a Poll, a tick's pause, a wait's look). Given the seed that SeedFromClock
// hands to SeedRandom, and every key the queue accepted (a PushKey that returned true, a
// PushBreak) with the step at which it entered, the run is determined: nothing else shapes the
// game. That record is the input log (src/replay): a replay pushes each key back at its step and
// needs no keyboard, and two machines that agree on it play the same match. The console's hooks
// for it are in InputHooks.h: an observer of steps and accepted keys, a gate for the host's own
// pushes, and a feed of the keys due at a step.
//
// The end: ExitWith throws ProgramExit with its code, and a host throws one from Poll,
// SleepUntil or WaitForInput when the program must end from outside (its window closed, a
// signal to stop). Either way the exception travels up through the game to the run's entry,
// RunGame, which returns the code; the caller then destroys the Machine and the host, whose
// destructor gives back what it holds (window, audio, terminal), so every way out cleans up.
#pragma once

#include <array>
#include <cstdint>

#include "platform/ProgramExit.h"

namespace zb {

class Surface;
class Console;

// Something that plays like a person at the keyboard (the computer rider): it looks at the screen
// and the clock and presses keys into the console's queue, as a player's fingers would. It gets
// no other view of the game. Every host calls its sources at the same two points.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // At the start of every pause of a tick: `screen` as the last tick left it, before this pause
  // collects any other input. A key pressed here is read by the keyboard step of this tick.
  virtual void AtPause(const Surface& screen, Console& keys, std::int64_t nowMicros) = 0;
  // Each time a wait for a key (the title, a panel) looks for input, first thing.
  virtual void AtWait(const Surface& screen, Console& keys, std::int64_t nowMicros) = 0;
};

class Host {
 public:
  virtual ~Host() = default;

  // Called once when a run binds the host to its surface and console (before anything else).
  void Attach(Surface& surface, Console& console) {
    surface_ = &surface;
    console_ = &console;
  }
  // Adds an input source beside the keyboard, called in the order added; at most
  // kMaxInputSources. The source must outlive the run. False when there is no room.
  bool AddInputSource(InputSource& source);
  static constexpr int kMaxInputSources = 4;

  // Opens the screen that shows the surface (graphics mode). False when there is none.
  virtual bool OpenScreen() = 0;
  // Back to text mode: the screen that showed the surface goes away.
  virtual void CloseScreen() = 0;
  // Collects input into the console's key queue and shows the frame if it changed. Never blocks.
  virtual void Poll() = 0;
  // Microseconds of a monotonic clock.
  virtual std::int64_t NowMicros() = 0;
  // Sleeps until NowMicros() reaches `deadline`, keeping input and display live meanwhile.
  virtual void SleepUntil(std::int64_t deadline) = 0;
  // Waits at most `maxMicros` for input to arrive (returns early when it does), keeping the
  // display live. Used by the waits that poll for a key, so they sleep instead of spinning.
  // A host with no input sources may sleep longer, up to about a second, since then only input
  // can end the wait and it wakes for input at once (the browser host does: each timer wake-up
  // costs a page far more than the wait's own work).
  virtual void WaitForInput(std::int64_t maxMicros) = 0;
  // Speaker: a square wave of `hz` (> 0) from now on, or silence for 0. Timed by NowMicros().
  virtual void SetTone(int hz) = 0;
  // Clears the text screen and puts the cursor top left.
  virtual void ClearTextScreen() = 0;
  // Some value of the time of day, different from run to run.
  virtual std::uint64_t TimeOfDaySeed() = 0;
  // A uniformly distributed integer in 0 .. n - 1 (0 when n <= 0). Hosts may script it.
  virtual int RandomBelow(int n);
  // Seeds the generator behind RandomBelow.
  virtual void SeedRandom(std::uint64_t seed);

 protected:
  // The hooks of the input sources, one call each: every host calls InputSourcesAtPause first
  // thing in SleepUntil and InputSourcesAtWait first thing in WaitForInput.
  void InputSourcesAtPause();
  void InputSourcesAtWait();
  bool HasInputSources() const { return inputSourceCount_ > 0; }

  Surface* surface_ = nullptr;
  Console* console_ = nullptr;

 private:
  std::uint64_t randomState_ = 0x9E3779B97F4A7C15ull;
  std::array<InputSource*, kMaxInputSources> inputSources_{};
  int inputSourceCount_ = 0;
};

}  // namespace zb
