// The desktop's game controllers: SDL's game controller events, with hot-plugging, fed to the
// host-neutral player assignment and key mapping (hosts/common/Gamepads.h).
// Supports:
//  - every controller SDL knows a mapping for, those plugged in before the start included;
//    plugging in and pulling out at any moment, a waiting third controller taking a freed player,
//    and one plugged in while kMaxControllers were followed taken up as soon as one leaves;
//  - each button change and stick move read in the order SDL reports it, the keys it gives
//    pushed into the console's queue at once, behind the keyboard's presses read before it;
//  - SDL reads the controllers only when asked (Update), so waits stay asleep in the display's
//    event wait, waking at least every kPollMillis while one is connected;
//  - input only while the window has the focus (SDL's default for a game in the background);
//  - no controller, no input device, no joystick support at all: the keyboard alone.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <optional>

#include "hosts/common/Gamepads.h"
#include "riders/Riders.h"

namespace zb {

class Console;

class SdlControllers {
 public:
  // While a controller is connected, a wait wakes at least this often to read it, so a press at
  // the title or a panel is taken within this time; the console's waits for a key wake as often
  // anyway, so this costs nothing more. A tick's pause is shorter and reads the controllers at
  // its end, so a press during play steers in that tick, as a key would.
  static constexpr int kPollMillis = 50;

  SdlControllers() = default;
  ~SdlControllers() { Close(); }
  SdlControllers(const SdlControllers&) = delete;
  SdlControllers& operator=(const SdlControllers&) = delete;

  // Starts SDL's game controller support; the controllers already plugged in arrive as events.
  // False when it cannot start: the game is then played from the keyboard.
  bool Open();
  // Every controller closed and forgotten, SDL's game controller support stopped.
  void Close();
  bool IsOpen() const { return started_; }

  // Reads the controllers: their changes and arrivals become SDL events. Cheap; call it before
  // each look at the event queue. With none connected there is only a newcomer to look for, and
  // SDL looks at the system's devices for it (two sockets) each time: then it looks at most
  // every kPollMillis, so a controller plugged in during play is taken within that time.
  void Update();
  // SDL's event wait, at most `millis`, reading the controllers meanwhile (their changes are
  // events too): true with the first event in `event`, false when the time is up.
  bool WaitEvent(SDL_Event& event, int millis);
  // A controller event: arrival, departure, button or axis. Keys go into `console` (if any).
  // False for every other event.
  bool HandleEvent(const SDL_Event& event, Console* console);

  // Whether the controller with SDL's instance id `id` is followed (it steers a player or waits
  // for one), and how many are.
  bool Follows(SDL_JoystickID id) const;
  int Followed() const { return gamepads_.Connected(); }
  // The player that the controller `id` steers; none while it waits or is not followed.
  std::optional<RiderId> PlayerOf(SDL_JoystickID id) const { return gamepads_.PlayerOf(id); }

 private:
  struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
  };
  void Add(int deviceIndex);
  void Remove(SDL_JoystickID id);
  // Takes up the controllers plugged in but not followed, as far as there is room.
  void AddUnfollowed();
  void Change(SDL_JoystickID id, const PadState& state, Console* console);

  std::array<Pad, Gamepads::kMaxControllers> pads_{};
  Gamepads gamepads_;
  bool started_ = false;
  bool lookedOnce_ = false;
  std::uint32_t lastLook_ = 0;  // SDL_GetTicks() of the last look for controllers
};

}  // namespace zb
