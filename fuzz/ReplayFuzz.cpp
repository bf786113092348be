// Bad input for the replay reader: any bytes are refused with a reason or read into a log that
// writes back to the same log and plays on the headless host without fault. The same bytes are
// also tried with their closing CRC made right, so that the fuzzer reaches every record past it.
// Playback is bounded by a number of steps, as a replay may ask for a wait of any length.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/Game.h"
#include "hosts/headless/HeadlessHost.h"
#include "platform/Machine.h"
#include "replay/Player.h"
#include "replay/ReplayFile.h"
#include "sim/GameState.h"

namespace {

constexpr std::uint64_t kStepLimit = 20000;

struct StepLimit {};
struct StepCounter final : zb::StepObserver {
  void OnStep(std::uint64_t step, zb::StepKind) override {
    if (step >= kStepLimit) throw StepLimit{};
  }
};

void Try(const std::uint8_t* data, std::size_t size) {
  zb::replay::InputLog log;
  std::string error;
  if (!zb::replay::DecodeLog(data, size, log, error)) {
    if (error.empty()) std::abort();  // a refusal always says why
    return;
  }
  // What was read writes back to bytes that read as the same log.
  const std::vector<std::uint8_t> again = zb::replay::EncodeLog(log);
  zb::replay::InputLog back;
  if (!zb::replay::DecodeLog(again.data(), again.size(), back, error) || !(back == log)) std::abort();

  zb::HeadlessHost host;
  zb::Machine machine(host);
  zb::GameState state{};
  zb::replay::Player player(log, machine.surface);
  player.Attach(machine.console);
  machine.console.SetPace(0);
  StepCounter counter;
  machine.console.AddObserver(counter);
  try {
    player.Finish(machine.console, zb::RunGame(state));
  } catch (const StepLimit&) {
  } catch (const zb::HeadlessStop&) {
  } catch (const zb::HeadlessStall&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Try(data, size);
  if (size >= 9) {
    std::vector<std::uint8_t> fixed(data, data + size);
    const std::uint32_t crc = zb::replay::Crc32(fixed.data(), size - 4);
    for (int i = 0; i < 4; ++i) fixed[size - 4 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(crc >> (8 * i));
    Try(fixed.data(), fixed.size());
  }
  return 0;
}
