// Bad input for the whole game: the input bytes decide every key (at which tick, at which
// moment, at which wait, which key), every random number and the cash the match starts from,
// and a match is played through the headless host for at most a few thousand ticks. The game's
// invariants between ticks are checked as it runs; nothing may read or write out of bounds.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>

#include "game/Game.h"
#include "hosts/headless/HeadlessHost.h"
#include "platform/Machine.h"
#include "platform/Surface.h"
#include "sim/GameState.h"

namespace {

constexpr int kTickLimit = 4000;

zb::KeyPress AnyKey(FuzzedDataProvider& in) {
  const std::uint8_t a = in.ConsumeIntegral<std::uint8_t>();
  const std::uint8_t b = in.ConsumeIntegral<std::uint8_t>();
  // Mostly the game's own keys, so that play reaches crashes, bags and wins.
  switch (a % 8) {
    case 0: return zb::CharKey("wWxXaAdD"[b % 8]);
    case 1: case 2: {
      constexpr std::uint8_t kArrows[] = {zb::kScanUp, zb::kScanDown, zb::kScanLeft, zb::kScanRight};
      return zb::ExtendedKey(kArrows[b % 4]);
    }
    case 3: return zb::KeyPress{0, b};  // any extended key, Alt+Q and neither-code keys included
    default: return zb::KeyPress{b, 0};
  }
}

class FuzzHost : public zb::HeadlessHost {
 public:
  FuzzHost(FuzzedDataProvider& in, zb::GameState& state) : in_(in), state_(state) {
    RandomFallback(std::nullopt);
    StopAtTick(kTickLimit);
    OnPause([this](int tick) { BetweenTicks(tick); });
  }

  int RandomBelow(int n) override {
    // The input's numbers while they last, then the seeded generator.
    if (in_.remaining_bytes() > 0) return in_.ConsumeIntegralInRange(0, n - 1);
    return HeadlessHost::RandomBelow(n);
  }

  void WaitForInput(std::int64_t maxMicros) override {
    // A key for every wait while the input lasts; after that the run ends as a stall.
    if (in_.remaining_bytes() > 0 && !(pendingTimed_ > NowMicros())) {
      if (in_.ConsumeBool()) {
        pendingTimed_ = NowMicros() + 1 + in_.ConsumeIntegralInRange(0, 2'000'000);
        KeyAtMicros(pendingTimed_, AnyKey(in_));
      } else {
        KeyWhenWaiting(AnyKey(in_));
      }
    }
    HeadlessHost::WaitForInput(maxMicros);
  }

 private:
  void BetweenTicks(int tick) {
    const zb::GameState& s = state_;
    if (s.TickCount < 0 || s.TickCount > 19) std::abort();
    if (s.Red.Wins || s.Green.Wins || s.Red.GotBag || s.Green.GotBag || s.Red.Crashed ||
        s.Green.Crashed || s.QuitRequested) {
      std::abort();
    }
    if (tick == 1 && in_.ConsumeBool()) {
      // A match that starts near the thresholds, so that wins come within the tick limit.
      state_.Red.Cash = in_.ConsumeIntegralInRange<std::int16_t>(-2001, 1001);
      state_.Green.Cash = in_.ConsumeIntegralInRange<std::int16_t>(-2001, 1001);
    }
    const int keys = in_.ConsumeIntegralInRange(0, 3) == 0 ? in_.ConsumeIntegralInRange(1, 20) : 0;
    for (int i = 0; i < keys; ++i) {
      if (in_.ConsumeBool()) {
        KeyAtTick(tick, AnyKey(in_));
      } else {
        const std::int64_t at = NowMicros() + 1 + in_.ConsumeIntegralInRange(0, 60'000);
        if (at > pendingTimed_) pendingTimed_ = at;
        KeyAtMicros(at, AnyKey(in_));
      }
    }
  }

  FuzzedDataProvider& in_;
  zb::GameState& state_;
  std::int64_t pendingTimed_ = -1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  zb::GameState state{};
  FuzzHost host(in, state);
  host.SetTimeOfDaySeed(in.ConsumeIntegral<std::uint64_t>());
  auto machine = std::make_unique<zb::Machine>(host);
  int code = -1;
  try {
    code = zb::RunGame(state);
  } catch (const zb::HeadlessStop&) {
    return 0;
  } catch (const zb::HeadlessStall&) {
    return 0;
  }
  // Without Ctrl-Break in the keys, the program ends only by a win or Alt+Q, with code 0.
  if (code != 0 || !state.QuitRequested) std::abort();
  return 0;
}
