// The console's hooks for the input log: which calls are steps, the step a key is tagged with,
// the gate over the host's own keys, the feed's keys past it, and the pace of pauses and waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/headless/HeadlessHost.h"
#include "platform/Machine.h"

namespace zb {
namespace {

struct Notes final : StepObserver {
  void OnStep(std::uint64_t step, StepKind kind) override {
    text += std::to_string(step) + "PSW"[static_cast<int>(kind)] + ' ';
  }
  void OnKey(std::uint64_t step, KeyPress key) override {
    text += "key" + std::to_string(key.character) + '@' + std::to_string(step) + ' ';
  }
  void OnBreak(std::uint64_t step) override { text += "break@" + std::to_string(step) + ' '; }
  void OnSeed(std::uint64_t seed) override { text += "seed" + std::to_string(seed) + ' '; }
  std::string text;
};

struct Gate final : KeyGate {
  bool AdmitKey(KeyPress) override { return open; }
  bool AdmitBreak() override { return open; }
  bool open = false;
};

struct Feed final : KeyFeed {
  void FeedStep(std::uint64_t step, StepKind, Console& console) override {
    if (step == 1) console.FeedKey(CharKey('f'));
  }
  bool FeedSeed(std::uint64_t& seed) override {
    seed = 42;
    return true;
  }
};

struct HooksFixture : testing::Test {
  HooksFixture() { machine.console.AddObserver(notes); }
  HeadlessHost host;
  Machine machine{host};
  Console& console = machine.console;
  Notes notes;
};

TEST_F(HooksFixture, EachHostCallIsAStepAndKeysCarryTheStepTheyEnteredAt) {
  host.KeyAtTick(1, CharKey('a'));
  host.KeyWhenWaiting(CharKey('b'));
  console.SeedFromClock();
  console.PauseMs(15);              // step 0: the pause that begins tick 1, 'a' enters
  EXPECT_TRUE(console.KeyWaiting());  // step 1: a poll
  console.NextKey();
  EXPECT_FALSE(console.KeyWaiting());  // step 2
  EXPECT_TRUE(console.KeyWaiting());   // step 3 polls, step 4 waits: 'b' enters
  console.PushKey(CharKey('c'));       // outside any step: counts at the next
  EXPECT_EQ(notes.text, "seed20261222 0S key97@0 1P 2P 3P 4W key98@4 key99@5 ");
  EXPECT_EQ(console.StepsBegun(), 5u);
  EXPECT_FALSE(console.InsideStep());
}

TEST_F(HooksFixture, TheGateTakesTheHostsKeysAndTheFeedPassesIt) {
  Gate gate;
  Feed feed;
  console.SetGate(&gate);
  console.SetFeed(&feed);
  console.SeedFromClock();
  EXPECT_FALSE(console.PushKey(CharKey('g')));
  console.PushBreak();
  EXPECT_FALSE(console.BreakPending());
  EXPECT_EQ(console.QueuedKeys(), 0);
  console.KeyWaiting();  // step 0
  EXPECT_TRUE(console.KeyWaiting());  // step 1: the feed's key, past the closed gate
  EXPECT_EQ(console.NextKey(), 'f');
  gate.open = true;
  EXPECT_TRUE(console.PushKey(CharKey('g')));
  EXPECT_EQ(notes.text, "seed42 0P 1P key102@1 key103@2 ");
}

TEST_F(HooksFixture, PaceDividesPausesAndWaits) {
  struct Case {
    int pace;
    std::int64_t pauseMicros;
  };
  for (const Case c : {Case{1, 15000}, Case{2, 7500}, Case{4, 3750}, Case{0, 0}}) {
    SCOPED_TRACE(c.pace);
    console.SetPace(c.pace);
    const std::int64_t before = host.NowMicros();
    console.PauseMs(15);
    EXPECT_EQ(host.NowMicros() - before, c.pauseMicros);
  }
}

TEST_F(HooksFixture, ARunEndedInsideAHostCallIsSeenAsSuch) {
  host.OnPause([](int) { throw ProgramExit{0}; });
  EXPECT_THROW(console.PauseMs(15), ProgramExit);
  EXPECT_TRUE(console.InsideStep());
  EXPECT_EQ(console.StepsBegun(), 1u);
}

}  // namespace
}  // namespace zb
