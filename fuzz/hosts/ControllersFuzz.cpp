// The desktop host's game controllers under a stream of changes decoded from the input: SDL's
// virtual controllers plugged in (holding anything) and pulled out in any order, more of them
// than are followed and than there are players, their buttons and both sticks moved over the
// whole range (-32768 included), and events SDL never sends: arrivals of any device number,
// departures, buttons and axes of ids that left, that never were, or that are plugged in. After
// every event the keys are exactly those the model gives (see PadWatch.h), and every controller
// plugged in is followed while there is room: one that came while every place was taken gets
// one as soon as one frees.
// The input: ten bytes an event: what (0 plug in, 1 pull out, 2-4 a button, 5-7 an axis, 8-9 an
// event SDL would not send), which controller, then for a new one the buttons it holds (two
// bytes, bit i for SDL's button i), its stick (x and y, two bytes each) and whether it is moved
// (bit 0 of the ninth byte); for a button its number and whether down; for an axis its number
// and value (bytes 5 and 6). An unsent event: its kind (arrival, departure, button, axis), and
// whose id: a plugged one, one that left, a small number or any (byte 9, bytes 2 to 5).
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "PadWatch.h"
#include "Records.h"
#include "hosts/headless/HeadlessHost.h"
#include "hosts/sdl/SdlControllers.h"
#include "hosts/sdl/VirtualPad.h"
#include "platform/Console.h"

namespace zb {
namespace {

constexpr int kMostPads = Gamepads::kMaxControllers + 3;

std::optional<PadButton> PadButtonOf(int sdlButton) {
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

// What SDL says the controller holds, as the host reads it when the controller joins.
PadState StateInSdl(SDL_JoystickID id) {
  PadState state;
  SDL_GameController* controller = SDL_GameControllerFromInstanceID(id);
  if (controller == nullptr) std::abort();
  for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b) {
    if (const auto button = PadButtonOf(b))
      state.buttons[*button] = SDL_GameControllerGetButton(controller, static_cast<SDL_GameControllerButton>(b)) != 0;
  }
  state.stickX = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTX);
  state.stickY = SDL_GameControllerGetAxis(controller, SDL_CONTROLLER_AXIS_LEFTY);
  return state;
}

using Record = std::array<std::uint8_t, 10>;

std::int16_t Signed(std::uint16_t word) { return static_cast<std::int16_t>(word); }

class Run {
 public:
  explicit Run(fuzz::Records& in) : in_(in), console_(host_) {
    if (!controllers_.Open()) std::abort();
  }
  ~Run() {
    UnplugAll();
    controllers_.Close();
  }
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  void Play() {
    for (int n = 0; n < 200 && in_.Next(r_); ++n) {
      switch (r_[0] % 10) {
        case 0: Plug(); break;
        case 1: Unplug(); break;
        case 2: case 3: case 4: Button(); break;
        case 5: case 6: case 7: Axis(); break;
        default: Stray(); break;
      }
      Settle();
    }
    // Everything pulled out: nothing is followed any more.
    UnplugAll();
    if (controllers_.Followed() != 0) std::abort();
  }

 private:
  std::uint16_t WordAt(std::size_t at) const { return fuzz::Word(r_[at], r_[at + 1]); }
  VirtualPad* APad() const {
    if (pads_.empty()) return nullptr;
    return pads_[r_[1] % pads_.size()].get();
  }
  SDL_JoystickID AnyId() const {
    switch (r_[8] % 4) {
      case 0: if (!pads_.empty()) return pads_[r_[2] % pads_.size()]->Id(); [[fallthrough]];
      case 1: if (!gone_.empty()) return gone_[r_[2] % gone_.size()]; [[fallthrough]];
      case 2: return r_[2] % 67 - 2;
      default: return static_cast<SDL_JoystickID>(WordAt(2) | static_cast<std::uint32_t>(WordAt(4)) << 16);
    }
  }

  void Plug() {
    if (static_cast<int>(pads_.size()) >= kMostPads) return;
    auto pad = std::make_unique<VirtualPad>(nullptr, nullptr, false);
    if (!pad->Plugged()) std::abort();
    // What it holds as it comes.
    for (int b = 0; b < 16; ++b)
      if ((WordAt(2) >> b & 1) != 0) pad->Button(static_cast<SDL_GameControllerButton>(b), true);
    if ((r_[8] & 1) != 0) pad->Stick(Signed(WordAt(4)), Signed(WordAt(6)));
    pads_.push_back(std::move(pad));
  }

  void Unplug() {
    if (pads_.empty()) return;
    const std::size_t at = r_[1] % pads_.size();
    gone_.push_back(pads_[at]->Id());
    pads_.erase(pads_.begin() + static_cast<std::ptrdiff_t>(at));
  }

  void UnplugAll() {
    for (const auto& pad : pads_) gone_.push_back(pad->Id());
    pads_.clear();
    Settle();
  }

  void Button() {
    if (VirtualPad* pad = APad()) {
      pad->Button(static_cast<SDL_GameControllerButton>(r_[2] % SDL_CONTROLLER_BUTTON_MAX), (r_[3] & 1) != 0);
    }
  }

  void Axis() {
    if (VirtualPad* pad = APad()) {
      pad->Axis(static_cast<SDL_GameControllerAxis>(r_[2] % SDL_CONTROLLER_AXIS_MAX), Signed(WordAt(4)));
    }
  }

  // An event SDL would not send as it is: handled at once, as if it came from SDL's queue.
  void Stray() {
    SDL_Event e{};
    switch (r_[1] % 4) {
      case 0:
        e.type = SDL_CONTROLLERDEVICEADDED;
        e.cdevice.which = r_[2] % (kMostPads + 3) - 1;
        break;
      case 1:
        e.type = SDL_CONTROLLERDEVICEREMOVED;
        e.cdevice.which = AnyId();
        break;
      case 2:
        e.type = (r_[9] & 1) != 0 ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.which = AnyId();
        e.cbutton.button = r_[6];
        e.cbutton.state = (r_[7] & 1) != 0 ? SDL_PRESSED : SDL_RELEASED;
        break;
      default:
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = AnyId();
        e.caxis.axis = r_[6];
        e.caxis.value = Signed(fuzz::Word(r_[7], r_[9]));
        break;
    }
    Handle(e);
  }

  // The host reads the controllers, and takes every event that gives.
  void Settle() {
    controllers_.Update();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Handle(e);
    // Every controller plugged in is followed while there is room.
    int plugged = 0;
    for (const auto& pad : pads_) plugged += pad->Plugged() ? 1 : 0;
    if (controllers_.Followed() != std::min(plugged, Gamepads::kMaxControllers)) std::abort();
  }

  void Handle(const SDL_Event& e) {
    std::vector<KeyPress> expected;
    if (e.type == SDL_CONTROLLERBUTTONDOWN || e.type == SDL_CONTROLLERBUTTONUP) {
      const PadState* held = watch_.StateOf(e.cbutton.which);
      const auto button = PadButtonOf(e.cbutton.button);
      if (held != nullptr && button) {
        PadState now = *held;
        now.buttons[*button] = e.cbutton.state == SDL_PRESSED;
        watch_.Change(e.cbutton.which, now, controllers_.PlayerOf(e.cbutton.which), expected);
      }
    } else if (e.type == SDL_CONTROLLERAXISMOTION) {
      const PadState* held = watch_.StateOf(e.caxis.which);
      if (held != nullptr && (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX || e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)) {
        PadState now = *held;
        (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX ? now.stickX : now.stickY) = e.caxis.value;
        watch_.Change(e.caxis.which, now, controllers_.PlayerOf(e.caxis.which), expected);
      }
    }
    // A departure SDL did not send (the controller is still plugged in) lets it go all the same:
    // it comes back at once as a newcomer, if there is room.
    const bool departs = e.type == SDL_CONTROLLERDEVICEREMOVED && controllers_.Follows(e.cdevice.which);
    controllers_.HandleEvent(e, &console_);
    if (departs && watch_.Follows(e.cdevice.which)) watch_.Left(e.cdevice.which);
    std::vector<KeyPress> got;
    while (console_.QueuedKeys() > 0) {
      const std::uint8_t c = console_.NextKey();
      got.push_back(c != 0 ? CharKey(static_cast<char>(c)) : ExtendedKey(console_.NextKey()));
    }
    fuzz::ExpectKeys(expected, got.data(), got.data() + got.size());
    // Who is followed now: those that left, and those that joined with what they hold.
    for (SDL_JoystickID id : gone_) {
      if (watch_.Follows(id) && !controllers_.Follows(id)) watch_.Left(id);
    }
    for (const auto& pad : pads_) {
      const bool followed = controllers_.Follows(pad->Id());
      if (watch_.Follows(pad->Id()) && !followed) watch_.Left(pad->Id());
      if (!watch_.Follows(pad->Id()) && followed) watch_.Joined(pad->Id(), StateInSdl(pad->Id()));
    }
    watch_.CheckPlayers([this](std::int32_t id) { return controllers_.PlayerOf(id); });
  }

  fuzz::Records& in_;
  Record r_{};  // the event's record
  HeadlessHost host_;
  Console console_;
  SdlControllers controllers_;
  std::vector<std::unique_ptr<VirtualPad>> pads_;
  std::vector<SDL_JoystickID> gone_;
  fuzz::PadWatch watch_;
};

}  // namespace
}  // namespace zb

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // No window: the controllers' input counts all the same.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // The virtual controllers need SDL's joystick support alive from one input to the next, and
  // starting the game controller support anew for every input (its mappings read again) would
  // take most of the time: the host's own start and stop only count up and down.
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) std::abort();
  // Every pad has the same mapping, added once for all.
  zb::VirtualPad first;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zb::fuzz::Records in(data, size);
  zb::Run run(in);
  run.Play();
  return 0;
}
