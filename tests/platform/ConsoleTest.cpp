// The console services on the headless host: the keyboard queue with its extended keys and
// Ctrl-Break, the pause on the virtual clock, the speaker, random numbers and decimal text.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "hosts/headless/HeadlessHost.h"
#include "platform/Machine.h"
#include "platform/Platform.h"

namespace zb {
namespace {

// Drives one console through a headless host whose clock is virtual, so waits and pauses take no
// real time and their lengths can be compared exactly. Keys arrive either pushed straight into the
// console or scripted on the host for a given microsecond, and the tests take them out again with
// NextKey. An extended key takes two NextKey calls, first 0 and then its scan code. A Ctrl-Break
// surfaces as a ProgramExit thrown from NextKey. Each test gets a fresh fixture, so clock, queue
// and tone log start empty.
struct ConsoleFixture : testing::Test {
  HeadlessHost host;
  // Members are initialised in declaration order, so host must stay above machine, and machine
  // above the reference into it.
  Machine machine{host};
  Console& console = machine.console;
};

TEST_F(ConsoleFixture, OrdinaryAndExtendedKeysComeOutInOrder) {
  console.PushKey(CharKey('w'));
  console.PushKey(ExtendedKey(kScanUp));
  console.PushKey(KeyPress{0, 0});  // neither character nor scan code
  console.PushKey(CharKey('x'));
  EXPECT_TRUE(console.KeyWaiting());
  EXPECT_EQ(console.NextKey(), 'w');
  EXPECT_EQ(console.NextKey(), 0);
  // The half-read arrow is no longer counted: the 2 are the empty key press and 'x'.
  EXPECT_EQ(console.QueuedKeys(), 2);
  EXPECT_TRUE(console.KeyWaiting()) << "the scan code half counts as waiting";
  EXPECT_EQ(console.NextKey(), kScanUp);
  // A press with neither half comes out as the single value 3, with no second half after it.
  EXPECT_EQ(console.NextKey(), 3);
  EXPECT_EQ(console.NextKey(), 'x');
  EXPECT_FALSE(console.KeyWaiting());
}

TEST_F(ConsoleFixture, ScanCodeIsReadyWithoutWaitingEvenWithNothingElseToCome) {
  console.PushKey(ExtendedKey(kScanAltQ));
  EXPECT_EQ(console.NextKey(), 0);
  // No key is scripted: a wait would end the run as a stall.
  EXPECT_EQ(console.NextKey(), kScanAltQ);
  EXPECT_EQ(host.NowMicros(), 0);
}

TEST_F(ConsoleFixture, NextKeyWaitsForAKey) {
  host.KeyAtMicros(40000, CharKey('k'));
  EXPECT_EQ(console.NextKey(), 'k');
  EXPECT_EQ(host.NowMicros(), 40000);
  // With no key left to come, a wait could not end, so the host throws instead of hanging.
  EXPECT_THROW(console.NextKey(), HeadlessStall);
}

TEST_F(ConsoleFixture, AFullQueueDropsFurtherKeysAndKeepsWhatItHolds) {
  // All 18 keys are due at time 0 and enter the queue when KeyWaiting is called: 'a' to 'p' fill
  // its 16 places, 'q' and 'r' are dropped.
  for (int i = 0; i < 18; ++i) host.KeyAtMicros(0, CharKey(static_cast<char>('a' + i)));
  EXPECT_TRUE(console.KeyWaiting());
  EXPECT_EQ(console.QueuedKeys(), Console::kQueueSize);
  EXPECT_EQ(host.DroppedKeys(), 2);
  for (int i = 0; i < Console::kQueueSize; ++i) EXPECT_EQ(console.NextKey(), 'a' + i);
  EXPECT_FALSE(console.KeyWaiting());
  EXPECT_TRUE(console.PushKey(CharKey('z'))) << "room again once taken";
}

TEST_F(ConsoleFixture, CtrlBreakEmptiesTheQueueAndEndsWith255) {
  EXPECT_FALSE(console.KeyWaiting());
  console.PushBreak();
  EXPECT_TRUE(console.KeyWaiting()) << "a break counts as a key";
  // Keys pushed after the break are discarded too, since NextKey handles the break before any
  // queued key.
  console.PushKey(CharKey('a'));
  console.PushKey(ExtendedKey(kScanLeft));
  try {
    console.NextKey();
    FAIL() << "NextKey returned";
  } catch (const ProgramExit& e) {
    EXPECT_EQ(e.code, 255);
  }
  EXPECT_EQ(console.QueuedKeys(), 0);
  EXPECT_FALSE(console.BreakPending());
}

TEST_F(ConsoleFixture, CtrlBreakBetweenTheHalvesOfAnExtendedKeyStillEnds) {
  console.PushKey(ExtendedKey(kScanDown));
  EXPECT_EQ(console.NextKey(), 0);
  console.PushBreak();
  EXPECT_THROW(console.NextKey(), ProgramExit);
  EXPECT_FALSE(console.KeyWaiting()) << "the pending scan code went with the queue";
}

TEST_F(ConsoleFixture, PauseAdvancesTheVirtualClockByExactlyItsLength) {
  console.PauseMs(15);
  EXPECT_EQ(host.NowMicros(), 15000);
  console.PauseMs(0);
  console.PauseMs(-5);
  EXPECT_EQ(host.NowMicros(), 15000);
  // Ticks counts the pauses that took time, so the 0 and -5 calls add none to the first.
  EXPECT_EQ(host.Ticks(), 1) << "a pause of 0 returns at once";
  console.PauseMs(1000);
  EXPECT_EQ(host.NowMicros(), 1015000);
}

TEST_F(ConsoleFixture, ToneIgnoresLowFrequencies) {
  console.ToneOn(18);
  console.ToneOn(0);
  console.ToneOn(-100);
  console.ToneOn(19);
  console.ToneOff();
  console.PauseMs(15);
  console.ToneOn(100);
  // Entries are time in microseconds and frequency, with 0 for off. The calls at 18 and below
  // leave no entry at all; 19 is the lowest that sounds.
  EXPECT_EQ(host.Tones(), (std::vector<ToneEvent>{{0, 19}, {0, 0}, {15000, 100}}));
}

TEST_F(ConsoleFixture, RandomBelowStaysInRangeAndCoversIt) {
  EXPECT_EQ(console.RandomBelow(0), 0);
  EXPECT_EQ(console.RandomBelow(-3), 0);
  EXPECT_EQ(console.RandomBelow(1), 0);
  console.SeedFromClock();
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int v = console.RandomBelow(7);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 7);
    seen.insert(v);
  }
  // With 2000 draws over 7 values, missing one by chance is practically impossible.
  EXPECT_EQ(seen.size(), 7u);
}

TEST(IntToText, SignedSixteenBitValues) {
  struct Case { std::int16_t value; const char* text; };
  // -32768 has no positive counterpart in sixteen bits, so negating it in that width would fail;
  // 1000 and -2000 check that trailing zeros survive.
  for (const Case c : {Case{0, "0"}, Case{-1, "-1"}, Case{1, "1"}, Case{-2000, "-2000"}, Case{1000, "1000"},
                       Case{32767, "32767"}, Case{-32768, "-32768"}, Case{-100, "-100"}, Case{10, "10"}}) {
    EXPECT_EQ(IntToText(c.value), c.text);
  }
}

}  // namespace
}  // namespace zb
