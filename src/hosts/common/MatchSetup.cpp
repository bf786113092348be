// The computer's players, the panel dismisser and the replay's flags of one match set-up.
#include "hosts/common/MatchSetup.h"

#include "replay/InputLog.h"

namespace zb {

MatchSetup::MatchSetup(bool computerRed, bool computerGreen)
    : red_(computerRed), green_(computerGreen), computer_(computerRed, computerGreen) {}

void MatchSetup::AddSourcesTo(Host& host) {
  if (red_ || green_) host.AddInputSource(computerSource_);
  if (red_ && green_) host.AddInputSource(dismisserSource_);
}

void MatchSetup::NewRun(std::uint64_t seed) {
  // Assigned in place, because the switchable sources handed to the host hold references to these
  // two members; their on switches keep their state from run to run.
  computer_ = players::ComputerPlayers(red_, green_, seed);
  dismisser_ = players::PanelDismisser();
}

std::uint32_t MatchSetup::ReplayFlags() const {
  // With neither rider steered by the computer this is 0.
  return (red_ ? replay::kComputerRed : 0u) | (green_ ? replay::kComputerGreen : 0u);
}

const char* MatchSetup::SteeredBy(RiderId rider) const {
  // Any rider other than Red is answered from green_.
  return (rider == RiderId::Red ? red_ : green_) ? "computer" : nullptr;
}

}  // namespace zb
