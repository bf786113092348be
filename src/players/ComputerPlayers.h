// The computer at the keyboard: an input source that plays Red, Green or both from the screen
// alone, pressing the keys a person would (Red's arrows, Green's letters) into the one key queue,
// only to change direction and at most one key per tick in all, so that it shares the queue's
// limits with the people at the same keyboard.
#pragma once

#include <array>
#include <memory>

#include "platform/Host.h"
#include "players/ComputerRider.h"

namespace zb::players {

class ComputerPlayers final : public InputSource {
 public:
  // The computer plays each rider whose flag is set (at least one should be); `seed` starts the
  // riders' own dice (see ComputerRider).
  ComputerPlayers(bool red, bool green, std::uint64_t seed = kDefaultSeed);
  static constexpr std::uint64_t kDefaultSeed = 20261222;
  void Reseed(std::uint64_t seed);

  void AtPause(const Surface& screen, Console& keys, std::int64_t nowMicros) override;
  // The title and the panels are a person's to end (see PanelDismisser).
  void AtWait(const Surface&, Console&, std::int64_t) override {}

  // The brain of one rider, or nullptr when the computer does not play it.
  const ComputerRider* Brain(RiderId side) const { return riders_[RiderIndex(side)].get(); }

 private:
  std::array<std::unique_ptr<ComputerRider>, 2> riders_;
  // When both riders want a key in the same tick the more urgent one has it; between equals
  // the one that last had to wait.
  int lastServed_ = 1;
};

}  // namespace zb::players
