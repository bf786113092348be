// The one place where the platform meets the outside world: showing the framebuffer, input,
// the clock and sleeping, the speaker, leaving graphics mode, the text screen and the exit.
// The surface and the console services reach the outside only through a Host.
#pragma once

#include <cstdint>

namespace zb {

class Surface;
class Console;

class Host {
 public:
  virtual ~Host() = default;

  // Called once when a run binds the host to its surface and console (before anything else).
  void Attach(Surface& surface, Console& console) {
    surface_ = &surface;
    console_ = &console;
  }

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
  Surface* surface_ = nullptr;
  Console* console_ = nullptr;

 private:
  std::uint64_t randomState_ = 0x9E3779B97F4A7C15ull;
};

}  // namespace zb
