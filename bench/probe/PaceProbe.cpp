// A measuring probe built from the desktop host, for bench/measure. Two modes:
//   pace_probe pause [count]  pauses 15 ms `count` times (default 1000) in an open window and
//                             prints each pause's length in microseconds, one a line;
//   pace_probe game           plays the real game in the real window and, when it ends, prints
//                             "first-frame <unix micros>" (the title shown) and every tick's
//                             period in microseconds, one a line;
//   pace_probe game pads      the same with two game controllers plugged in (SDL's virtual
//                             joysticks), for what connected controllers cost in the waits.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <vector>

#include <SDL.h>

#include "game/Game.h"
#include "platform/Machine.h"
#include "hosts/sdl/SdlHost.h"
#include "sim/GameState.h"

namespace {

std::int64_t WallMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

// The desktop host, noting when each tick's pause begins and when the title is first shown.
class TimingHost : public zb::SdlHost {
 public:
  void SleepUntil(std::int64_t deadline) override {
    tickStarts.push_back(NowMicros());
    SdlHost::SleepUntil(deadline);
  }
  void WaitForInput(std::int64_t maxMicros) override {
    if (firstFrameWall == 0) {
      ShowFrame();
      firstFrameWall = WallMicros();
    }
    SdlHost::WaitForInput(maxMicros);
  }
  std::vector<std::int64_t> tickStarts;
  std::int64_t firstFrameWall = 0;
};

// Plugs in a controller that nobody touches; it stays until the program ends.
void PlugInController() {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "pace probe pad";
  SDL_JoystickAttachVirtualEx(&desc);
}

}  // namespace

int main(int argc, char** argv) {
  const bool game = argc > 1 && std::strcmp(argv[1], "game") == 0;
  const bool pads = game && argc > 2 && std::strcmp(argv[2], "pads") == 0;
  TimingHost host;
  if (pads && SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0) {
    PlugInController();
    PlugInController();
  }
  host.tickStarts.reserve(200000);
  int code = 0;
  {
    zb::Machine machine(host);
    if (game) {
      zb::GameState state{};
      code = zb::RunGame(state);
    } else {
      if (!host.OpenScreen()) return 1;
      const int count = argc > 2 ? std::atoi(argv[2]) : 1000;
      for (int i = 0; i <= count; ++i) machine.console.PauseMs(15);
      host.tickStarts.push_back(host.NowMicros());
    }
  }
  if (game) std::printf("first-frame %lld\n", static_cast<long long>(host.firstFrameWall));
  for (std::size_t i = 1; i < host.tickStarts.size(); ++i)
    std::printf("%lld\n", static_cast<long long>(host.tickStarts[i] - host.tickStarts[i - 1]));
  return code;
}
