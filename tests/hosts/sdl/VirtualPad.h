// A synthetic game controller for the desktop host's tests: one of SDL's virtual joysticks, with
// a game controller mapping of its own that numbers its buttons and axes as SDL's game controller
// API does. It plugs in when made and is pulled out when destroyed (or by Unplug). Needs SDL's
// joystick support to stay alive for as long as the pad does.
#pragma once

#include <SDL.h>

#include <string>

namespace zb {

class VirtualPad {
 public:
  // `update`, if given, is called with `userdata` every time SDL reads the controller, just
  // before it takes the values set: a script can play the controller from inside the game's
  // own loop. Without `addMapping` the mapping of an earlier pad is taken, if SDL still has it
  // (adding it again costs a search of all SDL's mappings).
  explicit VirtualPad(void (*update)(void*) = nullptr, void* userdata = nullptr, bool addMapping = true) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.vendor_id = 0x7a62;
    desc.product_id = 0x0001;
    desc.name = "Zelbarrovantine test pad";
    desc.Update = update;
    desc.userdata = userdata;
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) return;
    joystick_ = SDL_JoystickOpen(index);
    if (joystick_ == nullptr) return;
    id_ = SDL_JoystickInstanceID(joystick_);
    if (!addMapping) return;
    char guid[33];
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(joystick_), guid, sizeof guid);
    std::string mapping = std::string(guid) + "," + desc.name;
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
      mapping += std::string(",") + SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(b)) +
                 ":b" + std::to_string(b);
    for (int a = 0; a < SDL_CONTROLLER_AXIS_MAX; ++a)
      mapping += std::string(",") + SDL_GameControllerGetStringForAxis(static_cast<SDL_GameControllerAxis>(a)) +
                 ":a" + std::to_string(a);
    SDL_GameControllerAddMapping(mapping.c_str());
  }
  ~VirtualPad() { Unplug(); }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  bool Plugged() const { return joystick_ != nullptr; }
  SDL_JoystickID Id() const { return id_; }
  void Button(SDL_GameControllerButton button, bool down) {
    SDL_JoystickSetVirtualButton(joystick_, button, down ? SDL_PRESSED : SDL_RELEASED);
  }
  void Axis(SDL_GameControllerAxis axis, int value) {
    SDL_JoystickSetVirtualAxis(joystick_, axis, static_cast<Sint16>(value));
  }
  void Stick(int x, int y) {
    Axis(SDL_CONTROLLER_AXIS_LEFTX, x);
    Axis(SDL_CONTROLLER_AXIS_LEFTY, y);
  }
  void Unplug() {
    if (joystick_ == nullptr) return;
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id_) SDL_JoystickDetachVirtual(i);
    }
  }

 private:
  SDL_Joystick* joystick_ = nullptr;
  SDL_JoystickID id_ = -1;
};

}  // namespace zb
