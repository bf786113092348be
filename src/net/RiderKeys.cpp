// The two key sets folded onto the rider of this machine, through the rider table.
#include "net/RiderKeys.h"

#include "riders/Riders.h"

namespace zb::net {

std::optional<KeyPress> OwnRiderKey(RiderId seat, KeyPress key) {
  // A key of the rival's set asks this machine's rider for the same heading; a key of one's own
  // set goes as it is pressed (a capital letter stays one).
  const std::optional<Steer> steer = SteeredBy(key);
  if (steer) return steer->rider == seat ? key : KeyFor(seat, steer->heading);
  // The game keeps the last code read and acts on it again each tick as a character: an extended
  // key whose scan code equals one of the rival's letters (F7, F10, Alt+digits, Ctrl+Home...)
  // would steer the rival.
  if (key.character == 0) {
    const std::optional<Steer> later = SteeredByCharacter(key.scanCode);
    if (later && later->rider != seat) return std::nullopt;
  }
  return key;
}

}  // namespace zb::net
