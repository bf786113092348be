// The match set-up both entries share: which input sources each choice of computer riders adds,
// the replay's flags and the caption's names, and sources that stay silent once switched off.
#include "hosts/common/MatchSetup.h"

#include <gtest/gtest.h>

#include <string>

#include "hosts/headless/HeadlessHost.h"
#include "replay/InputLog.h"
#include "support/Scenario.h"

namespace zb::test {
namespace {

struct Idle final : InputSource {
  void AtPause(const Surface&, Console&, std::int64_t) override {}
  void AtWait(const Surface&, Console&, std::int64_t) override {}
};

// The sources a set-up added: the room it left in a host that had none.
int SourcesAdded(Host& host) {
  Idle idle[Host::kMaxInputSources];
  int room = 0;
  while (room < Host::kMaxInputSources && host.AddInputSource(idle[room])) ++room;
  return Host::kMaxInputSources - room;
}

TEST(MatchSetup, EachChoiceOfRidersGivesItsSourcesFlagsAndNames) {
  struct Case {
    bool red, green;
    int sources;  // the computer's players, and the panel dismisser only when it rides both
    std::uint32_t flags;
    const char* redName;
    const char* greenName;
  };
  const Case cases[] = {
      {false, false, 0, 0, nullptr, nullptr},
      {true, false, 1, replay::kComputerRed, "computer", nullptr},
      {false, true, 1, replay::kComputerGreen, nullptr, "computer"},
      {true, true, 2, replay::kComputerRed | replay::kComputerGreen, "computer", "computer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.red ? "red" : "-") + (c.green ? " green" : " -"));
    MatchSetup match(c.red, c.green);
    HeadlessHost host;
    match.AddSourcesTo(host);
    EXPECT_EQ(SourcesAdded(host), c.sources);
    EXPECT_EQ(match.ReplayFlags(), c.flags);
    EXPECT_STREQ(match.SteeredBy(RiderId::Red), c.redName);
    EXPECT_STREQ(match.SteeredBy(RiderId::Green), c.greenName);
  }
}

// With both riders the computer's, the match plays by itself; switched off, its sources press
// nothing, and the title waits for a key that never comes.
TEST(MatchSetup, SourcesSwitchedOffPressNothing) {
  for (const bool playing : {true, false}) {
    SCOPED_TRACE(playing ? "playing" : "switched off");
    MatchSetup match(true, true);
    Scenario s;
    match.AddSourcesTo(s.host);
    match.NewRun(7);
    match.SetPlaying(playing);
    s.host.StopAtTick(300);
    EXPECT_EQ(s.Run(), playing ? RunEnd::Stopped : RunEnd::Stalled);
  }
}

}  // namespace
}  // namespace zb::test
