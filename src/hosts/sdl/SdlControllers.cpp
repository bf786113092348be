// SDL's game controllers to the players' key presses: opening each controller as it arrives,
// keeping its state from its events, and passing every change to the player assignment.
#include "hosts/sdl/SdlControllers.h"

#include <algorithm>
#include <optional>

#include "hosts/sdl/SdlQuiet.h"
#include "platform/Console.h"

namespace zb {
namespace {

// SDL's buttons that the game listens to; every other button gives nothing.
std::optional<PadButton> ButtonOf(int sdlButton) {
  switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return kPadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return kPadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return kPadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return kPadRight;
    case SDL_CONTROLLER_BUTTON_A: return kPadA;
    case SDL_CONTROLLER_BUTTON_B: return kPadB;
    case SDL_CONTROLLER_BUTTON_X: return kPadX;
    case SDL_CONTROLLER_BUTTON_Y: return kPadY;
    case SDL_CONTROLLER_BUTTON_START: return kPadStart;
    case SDL_CONTROLLER_BUTTON_BACK: return kPadBack;
    default: return std::nullopt;
  }
}

// What a freshly opened controller holds.
PadState ReadState(SDL_GameController* controller) {
  PadState state;
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
    if (const auto button = ButtonOf(b))
      state.buttons[*button] = SDL_GameControllerGetButton(controller, static_cast<SDL_GameControllerButton>(b)) != 0;
  }
  state.stickX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
  state.stickY = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY);
  return state;
}

}  // namespace

bool SdlControllers::Open() {
  if (started_) return true;
  // The host reads the controllers itself (Update): left to SDL, every event wait would become a
  // loop that wakes each millisecond while a controller is plugged in.
  SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
  {
    QuietStandardError quiet;  // the input libraries complain there when they find no devices
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return false;
  }
  started_ = true;
  return true;
}

void SdlControllers::Close() {
  for (Pad& pad : pads_) {
    if (pad.controller != nullptr) SDL_GameControllerClose(pad.controller);
    pad = Pad{};
  }
  gamepads_.Clear();
  if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  started_ = false;
  lookedOnce_ = false;
}

void SdlControllers::Update() {
  if (!started_) return;
  const std::uint32_t now = SDL_GetTicks();
  if (gamepads_.Connected() == 0 && lookedOnce_ && now - lastLook_ < static_cast<std::uint32_t>(kPollMillis)) return;
  lookedOnce_ = true;
  lastLook_ = now;
  SDL_GameControllerUpdate();
}

bool SdlControllers::WaitEvent(SDL_Event& event, int millis) {
  const std::uint32_t start = SDL_GetTicks();
  for (;;) {
    const int left = millis - static_cast<int>(SDL_GetTicks() - start);
    if (left <= 0) return false;
    const int slice = gamepads_.Connected() > 0 ? std::min(left, kPollMillis) : left;
    if (SDL_WaitEventTimeout(&event, slice) != 0) return true;
    Update();
  }
}

void SdlControllers::Add(int deviceIndex) {
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (id < 0) return;  // no such device (any more)
  Pad* free = nullptr;
  for (Pad& pad : pads_) {
    if (pad.controller != nullptr && pad.id == id) return;  // already here
    if (pad.controller == nullptr && free == nullptr) free = &pad;
  }
  if (free == nullptr) return;  // more controllers than are followed: taken up when one leaves
  // Whether SDL knows the device's buttons: a search of its mappings, so asked last.
  if (!SDL_IsGameController(deviceIndex)) return;
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (controller == nullptr) return;
  free->controller = controller;
  free->id = id;
  gamepads_.Connect(id, ReadState(controller));
}

void SdlControllers::Remove(SDL_JoystickID id) {
  bool freed = false;
  for (Pad& pad : pads_) {
    if (pad.controller != nullptr && pad.id == id) {
      gamepads_.Disconnect(id);
      SDL_GameControllerClose(pad.controller);
      pad = Pad{};
      freed = true;
    }
  }
  // SDL announced a controller that came while every place was taken only once, as it came.
  if (freed && started_) AddUnfollowed();
}

void SdlControllers::AddUnfollowed() {
  const int devices = SDL_NumJoysticks();
  for (int i = 0; i < devices; ++i) Add(i);
}

bool SdlControllers::Follows(SDL_JoystickID id) const {
  return std::any_of(pads_.begin(), pads_.end(),
                     [id](const Pad& pad) { return pad.controller != nullptr && pad.id == id; });
}

void SdlControllers::Change(SDL_JoystickID id, const PadState& state, Console* console) {
  for (const KeyPress key : gamepads_.Update(id, state)) {
    if (console != nullptr) console->PushKey(key);  // a full queue drops it, as for a key
  }
}

bool SdlControllers::HandleEvent(const SDL_Event& event, Console* console) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // The event's device number may be stale by now (another one left meanwhile): every
      // controller not yet followed is looked at.
      if (started_) AddUnfollowed();
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      Remove(event.cdevice.which);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const PadState* held = gamepads_.StateOf(event.cbutton.which);
      const auto button = ButtonOf(event.cbutton.button);
      if (held == nullptr || !button) return true;
      PadState state = *held;
      state.buttons[*button] = event.cbutton.state == SDL_PRESSED;
      Change(event.cbutton.which, state, console);
      return true;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const PadState* held = gamepads_.StateOf(event.caxis.which);
      if (held == nullptr) return true;
      PadState state = *held;
      if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        state.stickX = event.caxis.value;
      } else if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        state.stickY = event.caxis.value;
      } else {
        return true;  // the right stick and the triggers give nothing
      }
      Change(event.caxis.which, state, console);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace zb
