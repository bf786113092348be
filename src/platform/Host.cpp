// The parts of the host that every host shares: the input sources beside the keyboard and the
// default random number generator.
#include "platform/Host.h"

namespace zb {

bool Host::AddInputSource(InputSource& source) {
  if (inputSourceCount_ == kMaxInputSources) return false;
  inputSources_[inputSourceCount_++] = &source;
  return true;
}

void Host::InputSourcesAtPause() {
  if (surface_ == nullptr || console_ == nullptr) return;
  for (int i = 0; i < inputSourceCount_; ++i) inputSources_[i]->AtPause(*surface_, *console_, NowMicros());
}

void Host::InputSourcesAtWait() {
  if (surface_ == nullptr || console_ == nullptr) return;
  for (int i = 0; i < inputSourceCount_; ++i) inputSources_[i]->AtWait(*surface_, *console_, NowMicros());
}

void Host::SeedRandom(std::uint64_t seed) { randomState_ = seed ^ 0x9E3779B97F4A7C15ull; }

int Host::RandomBelow(int n) {
  if (n <= 0) return 0;
  // splitmix64, with rejection so that every value below n is equally likely.
  const std::uint64_t bound = static_cast<std::uint64_t>(n);
  const std::uint64_t limit = UINT64_MAX - UINT64_MAX % bound;
  for (;;) {
    std::uint64_t z = (randomState_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    if (z < limit) return static_cast<int>(z % bound);
  }
}

}  // namespace zb
