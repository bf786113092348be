// The scenario runner behind the game tests.
#include "support/Scenario.h"

#include <cstdlib>
#include <filesystem>

#include "platform/PngWriter.h"

namespace zb::test {

Scenario::Scenario() { host.RandomFallback(0); }

RunEnd Scenario::Run() {
  try {
    exitCode = RunGame(machine, state);
    endTick = host.Ticks();
    return RunEnd::Exited;
  } catch (const HeadlessStop& stop) {
    endTick = stop.tick;
    return RunEnd::Stopped;
  } catch (const HeadlessStall& stall) {
    endTick = stall.tick;
    return RunEnd::Stalled;
  }
}

std::string Scenario::Dump(const std::string& name) {
  const char* dir = std::getenv("ZB_TEST_OUTPUT");
  const std::filesystem::path path =
      std::filesystem::path(dir != nullptr ? dir : std::filesystem::temp_directory_path().string()) / (name + ".png");
  WritePng(machine.surface, path.string());
  return path.string();
}

}  // namespace zb::test
