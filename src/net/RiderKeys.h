// Each person steers only their own rider: whatever key set they use (the arrows or W, A, D, X)
// or a controller, the keys their machine sends are that rider's codes, and no key of theirs
// steers the rival. Host-neutral and pure.
#pragma once

#include <optional>

#include "platform/KeyCodes.h"
#include "riders/Riders.h"

namespace zb::net {

// What a key pressed on the machine that rides `seat` becomes in the match: a steering key
// turned into that rider's code, any other key as it is, or nothing for a key that would steer
// the rival (an extended key whose scan code equals one of Green's letters, on Red's machine).
std::optional<KeyPress> OwnRiderKey(RiderId seat, KeyPress key);

}  // namespace zb::net
