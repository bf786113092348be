// The Pause key in the desktop host, driven by synthetic SDL events in SDL's offscreen window:
// the game's clock stands still until the next key, which only resumes; a modifier alone or a
// repeat of the Pause key does not resume, a press marked as a repeat does; Ctrl-Break and
// SIGINT resume and break; what follows the resuming key reaches the game as ever.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <vector>

#include "hosts/sdl/SdlAudio.h"
#include "hosts/sdl/SdlHost.h"
#include "platform/Machine.h"

namespace zb {
namespace {

class SdlPauseTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_TRUE(host.OpenScreen());
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

  void Key(SDL_Scancode sc, std::uint16_t mod = 0, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = host.WindowId();
    e.key.state = SDL_PRESSED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
  // Polls once, as the game's key read does, and gives every character queued after it. Measures
  // how long the poll took by the wall and by the game's clock.
  std::vector<int> PollAndDrain() {
    const std::int64_t wallBefore = MonotonicMicros(), gameBefore = host.NowMicros();
    host.Poll();
    wallMicros = MonotonicMicros() - wallBefore;
    gameMicros = host.NowMicros() - gameBefore;
    std::vector<int> out;
    while (machine.console.QueuedKeys() > 0) out.push_back(machine.console.NextKey());
    return out;
  }
  // Pushes `sc` from another thread after `ms` milliseconds, while the host is held.
  std::thread Later(int ms, SDL_Scancode sc) {
    return std::thread([this, ms, sc] {
      std::this_thread::sleep_for(std::chrono::milliseconds(ms));
      Key(sc);
    });
  }

  SdlHost host;
  Machine machine{host};
  std::int64_t wallMicros = 0, gameMicros = 0;
};

TEST_F(SdlPauseTest, TheClockStandsStillUntilTheNextKeyWhichOnlyResumes) {
  Key(SDL_SCANCODE_A);  // before the pause: the game's
  Key(SDL_SCANCODE_PAUSE);
  Key(SDL_SCANCODE_PAUSE, 0, true);  // a repeat of it resumes nothing
  Key(SDL_SCANCODE_LSHIFT);          // nor does a modifier alone
  std::thread resume = Later(300, SDL_SCANCODE_W);
  std::thread after = Later(350, SDL_SCANCODE_D);
  const std::vector<int> keys = PollAndDrain();
  resume.join();
  after.join();
  EXPECT_EQ(keys, (std::vector<int>{'a'}));  // W resumed and is nobody's
  EXPECT_FALSE(host.Paused());
  EXPECT_GE(wallMicros, 300000);
  EXPECT_LT(gameMicros, 50000);  // the game's time went on only outside the pause
  // D came after the resuming key and reaches the game, Shift still held.
  host.Poll();
  std::vector<int> next;
  while (machine.console.QueuedKeys() > 0) next.push_back(machine.console.NextKey());
  EXPECT_EQ(next, (std::vector<int>{'D'}));
}

TEST_F(SdlPauseTest, KeysAfterTheResumingOneInTheSameBatchReachTheGame) {
  Key(SDL_SCANCODE_PAUSE);
  Key(SDL_SCANCODE_X, 0, true);  // resumes: SDL marks some quick presses as repeats
  Key(SDL_SCANCODE_W);
  EXPECT_EQ(PollAndDrain(), (std::vector<int>{'w'}));
}

TEST_F(SdlPauseTest, CtrlBreakResumesAndBreaks) {
  Key(SDL_SCANCODE_PAUSE);
  Key(SDL_SCANCODE_LCTRL, KMOD_LCTRL);
  Key(SDL_SCANCODE_PAUSE, KMOD_LCTRL);
  EXPECT_TRUE(PollAndDrain().empty());
  EXPECT_FALSE(host.Paused());
  EXPECT_TRUE(machine.console.BreakPending());
}

TEST_F(SdlPauseTest, SigintDuringThePauseResumesAndBreaks) {
  Key(SDL_SCANCODE_PAUSE);
  std::thread signal([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::raise(SIGINT);
  });
  EXPECT_TRUE(PollAndDrain().empty());
  signal.join();
  EXPECT_FALSE(host.Paused());
  EXPECT_TRUE(machine.console.BreakPending());
}

}  // namespace
}  // namespace zb
