// The desktop host without the game, for the end-to-end tests that need to see what the game
// cannot show: its window opens as the game's does, then
//   host_probe keys        prints every character the keyboard queue gives (an extended key as
//                          its two), one a line, until a signal or a closed window ends it,
//                          taking them as the game's ticks do, after each 15 ms pause; a
//                          Ctrl-Break ends it with 255, as it ends the game;
//   host_probe clicks N [TICKS]
//                          plays N clicks on the speaker at the pace of the game's money bag: a
//                          tick of a 15 ms pause and the speaker off, a 100 Hz tone on every 20th
//                          (or every TICKS-th: 100 leaves the speaker silent long enough to sleep);
//                          prints how long each click was on, from its tone on to its tone off, in
//                          microseconds of the host's clock (a busy system may stretch a tick);
//   host_probe picture     shows scenes and reads each back from the window (PictureProbe.cpp).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "PictureProbe.h"
#include "hosts/sdl/SdlHost.h"
#include "platform/Machine.h"
#include "platform/Platform.h"

namespace {

constexpr int kTickMillis = 15;
constexpr int kBagTicksBetweenClicks = 20;
constexpr int kClickHz = 100;

int EchoKeys(zb::Console& console) {
  for (;;) {
    console.PauseMs(kTickMillis);
    while (console.KeyWaiting()) std::printf("%d\n", console.NextKey());
    std::fflush(stdout);
  }
}

int PlayClicks(zb::Host& host, zb::Console& console, int clicks, int ticksBetween) {
  std::int64_t on = -1;
  for (int tick = 1, played = 0; played < clicks || on >= 0; ++tick) {
    console.PauseMs(kTickMillis);
    const std::int64_t off = host.NowMicros();
    console.ToneOff();
    if (on >= 0) {
      std::printf("%lld\n", static_cast<long long>(off - on));
      on = -1;
    }
    if (tick % ticksBetween == 0 && played < clicks) {
      on = host.NowMicros();
      console.ToneOn(kClickHz);
      ++played;
    }
  }
  std::fflush(stdout);
  // Time for the device to play the last click out.
  console.PauseMs(300);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool keys = argc == 2 && std::strcmp(argv[1], "keys") == 0;
  const bool clicks = (argc == 3 || argc == 4) && std::strcmp(argv[1], "clicks") == 0;
  const bool picture = argc == 2 && std::strcmp(argv[1], "picture") == 0;
  const int ticksBetween = argc == 4 ? std::atoi(argv[3]) : kBagTicksBetweenClicks;
  if ((!keys && !clicks && !picture) || ticksBetween < 1) {
    std::fputs("usage: host_probe keys | host_probe clicks N [TICKS] | host_probe picture\n", stderr);
    return 2;
  }
  zb::SdlHost host;
  zb::Machine machine(host);
  if (!host.OpenScreen()) return 1;
  try {
    if (picture) return ProbePicture(host, machine);
    return keys ? EchoKeys(machine.console) : PlayClicks(host, machine.console, std::atoi(argv[2]), ticksBetween);
  } catch (const zb::ProgramExit& exit) {
    return exit.code;
  }
}
