// The scenario runner behind the game tests.
#include "support/Scenario.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "png/PngWriter.h"

namespace zb::test {

Scenario::Scenario() { host.RandomFallback(0); }

// Members are still alive while this body runs, so Dump can read the surface. Scenarios of one
// failed test share a file name, so the last one destroyed leaves its picture.
Scenario::~Scenario() {
  if (!::testing::Test::HasFailure()) return;
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  if (info == nullptr) return;
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  // Parameterised tests have slashes in their names, which the path would take as directories:
  // "Rounds/A.Plays/0" becomes "Rounds_A.Plays_0".
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  std::fprintf(stderr, "screen of the failed scenario: %s\n", Dump(name).c_str());
}

RunEnd Scenario::Run() {
  // The host ends a scripted run by throwing through RunGame, so exitCode keeps its earlier value,
  // -1 on a first run, unless the program exits.
  try {
    exitCode = RunGame(state);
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
