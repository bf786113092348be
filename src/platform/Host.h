// The one place where the platform meets the outside world: showing the framebuffer, input,
// the clock and sleeping, the speaker, leaving graphics mode, the text screen and the exit.
// The surface and the console services reach the outside only through a Host.
//
// A key reaches the game one way only: the host's keyboard (or a controller, or an input source
// below) turns it into a PC key code in the console's queue, where the game takes it with
// KeyWaiting and NextKey. A frame goes the other way: the game draws into the surface, and the
// host shows what changed at every pause and every wait for a key.
#pragma once

#include <array>
#include <cstdint>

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
