// What the fuzz targets of the controllers check after every change, whichever host reads them:
// a model of each followed controller (its last state, its stick's direction) gives the exact
// keys a change must give for the player it steers, and the players' assignment is checked as a
// whole:
//  - only the player's own codes (Red the arrows, Green w x a d; Space and Alt+Q for both);
//  - one entry per new direction, none while a direction or a button stays held;
//  - nothing for what a controller held when it joined, nothing from one that left or waits;
//  - as many players taken as there are controllers, up to two, each by one controller, and a
//    controller keeps its player until it leaves (a waiting one takes a freed player only).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

#include "hosts/common/Gamepads.h"
#include "platform/KeyCodes.h"

namespace zb::fuzz {

class PadWatch {
 public:
  // The controller `id` is followed from now on; it holds `now`, which gives nothing.
  void Joined(std::int32_t id, const PadState& now) {
    Pad& pad = pads_[id];
    pad = Pad{};
    pad.state = now;
    pad.stick = StickDirection(std::nullopt, now.stickX, now.stickY);
  }
  void Left(std::int32_t id) {
    pads_.erase(id);
    someoneLeft_ = true;
  }
  bool Follows(std::int32_t id) const { return pads_.count(id) != 0; }
  int Followed() const { return static_cast<int>(pads_.size()); }
  const PadState* StateOf(std::int32_t id) const {
    const auto it = pads_.find(id);
    return it == pads_.end() ? nullptr : &it->second.state;
  }

  // The followed controller `id`, steering `player` (none while it waits), is now at `now`: the
  // keys that gives are appended to `keys`.
  void Change(std::int32_t id, const PadState& now, std::optional<RiderId> player, std::vector<KeyPress>& keys) {
    const auto it = pads_.find(id);
    if (it == pads_.end()) return;  // not followed: nothing
    Pad& pad = it->second;
    const PadState& was = pad.state;
    const std::optional<Heading> stick = StickDirection(pad.stick, now.stickX, now.stickY);
    if (player) {
      constexpr Heading kPad[] = {Heading::Up, Heading::Down, Heading::Left, Heading::Right};
      for (int b = kPadUp; b <= kPadRight; ++b)
        if (now.buttons[b] && !was.buttons[b]) keys.push_back(KeyFor(*player, kPad[b]));
      if (stick && stick != pad.stick) keys.push_back(KeyFor(*player, *stick));
      for (int b : {kPadA, kPadB, kPadX, kPadY})
        if (now.buttons[b] && !was.buttons[b]) keys.push_back(CharKey(' '));
      const bool quit = now.buttons[kPadStart] && now.buttons[kPadBack];
      if (quit && !(was.buttons[kPadStart] && was.buttons[kPadBack])) keys.push_back(ExtendedKey(kScanAltQ));
    }
    pad.state = now;
    pad.stick = stick;
  }

  // The players as the host has them now, `playerOf` giving each followed controller's.
  template <typename PlayerOf>
  void CheckPlayers(PlayerOf playerOf) {
    int taken[2] = {0, 0};
    for (auto& [id, pad] : pads_) {
      const std::optional<RiderId> player = playerOf(id);
      if (player) ++taken[static_cast<int>(*player)];
      // A player changes hands only when a controller leaves, and only to one that waited.
      if (pad.player != player && (pad.player || !someoneLeft_)) {
        if (!(pad.fresh && !pad.player)) {
          std::fprintf(stderr, "controller %d steered %d, now %d\n", id, pad.player ? static_cast<int>(*pad.player) : -1,
                       player ? static_cast<int>(*player) : -1);
          std::abort();
        }
      }
      pad.player = player;
      pad.fresh = false;
    }
    if (taken[0] > 1 || taken[1] > 1) std::abort();
    const int expected = Followed() < 2 ? Followed() : 2;
    if (taken[0] + taken[1] != expected) {
      std::fprintf(stderr, "players taken: %d and %d, with %d controllers\n", taken[0], taken[1], Followed());
      std::abort();
    }
    someoneLeft_ = false;
  }

 private:
  struct Pad {
    PadState state;
    std::optional<Heading> stick;
    std::optional<RiderId> player;
    bool fresh = true;  // joined since the players were last checked
  };
  std::map<std::int32_t, Pad> pads_;
  bool someoneLeft_ = false;
};

// The keys given must be the keys expected, in order.
inline void ExpectKeys(const std::vector<KeyPress>& expected, const KeyPress* begin, const KeyPress* end) {
  if (static_cast<std::size_t>(end - begin) != expected.size()) std::abort();
  for (std::size_t i = 0; i < expected.size(); ++i)
    if (!(begin[i] == expected[i])) std::abort();
}

}  // namespace zb::fuzz
