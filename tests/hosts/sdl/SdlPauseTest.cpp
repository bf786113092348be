// The Pause key in the desktop host, driven by synthetic SDL events in SDL's offscreen window:
// the game's clock stands still until the next key, which only resumes; a modifier alone or a
// repeat of the Pause key does not resume, a press marked as a repeat does; Ctrl-Break and
// SIGINT resume and break; what follows the resuming key reaches the game as ever; the speaker is
// silent while paused.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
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

// The speaker falls silent for the pause and plays on after it: through SDL's disk driver, which
// writes the stream to a file, a tone of 100 ms, a pause of 400 ms, and 100 ms more of the tone.
TEST(SdlPauseSpeaker, TheToneStopsForThePauseAndGoesOnAfterIt) {
  const std::string file = testing::TempDir() + "zb_pause_audio.raw";
  std::remove(file.c_str());
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
  {
    SdlHost host;
    Machine machine{host};
    ASSERT_TRUE(host.OpenScreen());
    const auto sleep = [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); };
    sleep(200);  // the device running
    host.SetTone(440);
    sleep(100);
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = host.WindowId();
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = SDL_SCANCODE_PAUSE;
    SDL_PushEvent(&e);
    std::thread resume([&] {
      sleep(400);
      SDL_Event key = e;
      key.key.keysym.scancode = SDL_SCANCODE_SPACE;
      SDL_PushEvent(&key);
    });
    host.Poll();
    resume.join();
    sleep(100);
    host.SetTone(0);
    sleep(300);
  }
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(bytes.size(), 48000u);  // 16-bit mono at 48 kHz: a second or so
  std::vector<std::int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  // The tone's samples, and the longest silence between the first and the last of them.
  std::size_t first = samples.size(), last = 0, sounding = 0, gap = 0, run = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (samples[i] != 0) {
      if (first == samples.size()) first = i;
      if (first != i) gap = std::max(gap, run);
      last = i;
      ++sounding;
      run = 0;
    } else {
      ++run;
    }
  }
  ASSERT_GT(sounding, 0u);
  const double ms = 1000.0 / 48000.0;
  // (A busy machine may stretch each sleep, never shorten it.)
  EXPECT_GT(gap * ms, 340) << "the silence of the pause";
  EXPECT_LT(gap * ms, 1000) << "the silence of the pause";
  const double tone = (last - first + 1 - gap) * ms;
  EXPECT_GT(tone, 150) << "the tone before and after the pause";
  EXPECT_LT(tone, 600) << "the tone before and after the pause";
  std::remove(file.c_str());
}

}  // namespace
}  // namespace zb
