// The keyboard step played through the real match loop: the key table in both cases, reverses
// refused, one key a tick in queue order, the title's key as the first command, and Alt+Q.
#include <gtest/gtest.h>

#include <vector>

#include "draw/Draw.h"
#include "support/RoundsSupport.h"

namespace zb::test {
namespace {

const KeyPress kNoKey = CharKey(' ');
// The extended keys of the key table, by the codes they put in the queue: 0, then the scan code.
constexpr KeyPress kArrowUp{0, 72}, kArrowDown{0, 80}, kArrowLeft{0, 75}, kArrowRight{0, 77};
constexpr KeyPress kAltQ{0, 16};

// The riders' headings and LastKey as they stand after each tick, from the pause that follows.
struct Seen {
  Heading red, green;
  std::uint8_t lastKey;
  bool quit;
};
std::vector<Seen> WatchTicks(Scenario& s, int ticks) {
  std::vector<Seen> seen;
  s.host.OnPause([&s, &seen](int tick) {
    if (tick >= 2)
      seen.push_back(Seen{s.state.Red.Heading, s.state.Green.Heading, s.state.LastKey, s.state.QuitRequested});
  });
  // The pause that would begin tick `ticks + 1` stops the run before its callback: the last
  // tick's result is the state the run leaves.
  s.host.StopAtTick(ticks + 1);
  EXPECT_EQ(s.Run(), RunEnd::Stopped);
  seen.push_back(Seen{s.state.Red.Heading, s.state.Green.Heading, s.state.LastKey, s.state.QuitRequested});
  return seen;  // seen[n - 1]: after tick n
}

// What a turn leaves, row by the present heading and column by the heading asked for, both in
// the order Up, Down, Left, Right: only the reverse is refused.
const Heading kAfterTurn[4][4] = {
    {Heading::Up, Heading::Up, Heading::Left, Heading::Right},
    {Heading::Down, Heading::Down, Heading::Left, Heading::Right},
    {Heading::Up, Heading::Down, Heading::Left, Heading::Left},
    {Heading::Up, Heading::Down, Heading::Right, Heading::Right},
};
const Heading kHeadings[4] = {Heading::Up, Heading::Down, Heading::Left, Heading::Right};

TEST(Steering, TryTurnRefusesOnlyTheReverse) {
  for (int from = 0; from < 4; ++from) {
    for (int wanted = 0; wanted < 4; ++wanted) {
      Rider rider{};
      rider.Heading = kHeadings[from];
      TryTurn(rider, kHeadings[wanted]);
      EXPECT_EQ(rider.Heading, kAfterTurn[from][wanted]) << "from " << from << " asked " << wanted;
    }
  }
}

// The key table: the codes each key puts in the queue, the rider it steers and the heading it
// asks for (an index into kHeadings).
struct KeyRow {
  const char* name;
  KeyPress press;
  bool red;
  int asked;
};
const KeyRow kKeyTable[] = {
    {"W", CharKey('W'), false, 0},       {"w", CharKey('w'), false, 0},
    {"X", CharKey('X'), false, 1},       {"x", CharKey('x'), false, 1},
    {"A", CharKey('A'), false, 2},       {"a", CharKey('a'), false, 2},
    {"D", CharKey('D'), false, 3},       {"d", CharKey('d'), false, 3},
    {"arrow up", kArrowUp, true, 0},     {"arrow down", kArrowDown, true, 1},
    {"arrow left", kArrowLeft, true, 2}, {"arrow right", kArrowRight, true, 3},
};

TEST(Steering, EveryKeyOfTheTableTurnsItsRiderUnlessThatIsTheReverse) {
  // The rider is first brought to each heading in turn (Left in tick 1, then Down in tick 2 for
  // Down); the key comes in tick 3, and tick 4, with no key, applies LastKey again.
  for (const KeyRow& row : kKeyTable) {
    for (int from = 0; from < 4; ++from) {
      const auto what = ::testing::Message() << row.name << " from heading " << from;
      Scenario s;
      const KeyPress left = row.red ? kArrowLeft : CharKey('a');
      const KeyPress right = row.red ? kArrowRight : CharKey('d');
      const KeyPress down = row.red ? kArrowDown : CharKey('x');
      s.host.KeyWhenWaiting(kHeadings[from] == Heading::Right ? right : from >= 1 ? left : kNoKey);
      if (kHeadings[from] == Heading::Down) s.host.KeyAtTick(2, down);
      s.host.KeyAtTick(3, row.press);
      const std::vector<Seen> seen = WatchTicks(s, 4);
      ASSERT_EQ(seen.size(), 4u) << what;
      ASSERT_EQ(row.red ? seen[1].red : seen[1].green, kHeadings[from]) << what << ": the set-up";
      const Heading want = kAfterTurn[from][row.asked];
      EXPECT_EQ(row.red ? seen[2].red : seen[2].green, want) << what;
      EXPECT_EQ(row.red ? seen[3].red : seen[3].green, want) << what << ", a tick later";
      EXPECT_EQ(row.red ? seen[3].green : seen[3].red, Heading::Up) << what << ": the other rider";
      EXPECT_EQ(seen[2].lastKey, row.red ? row.press.scanCode : row.press.character) << what;
      EXPECT_FALSE(seen[3].quit) << what;
    }
  }
}

TEST(Steering, AReverseIsRefusedAlsoWhileLastKeyRepeatsIt) {
  Scenario s;
  s.host.KeyWhenWaiting(CharKey('a'));                 // Green Left in tick 1
  s.host.KeyAtTick(3, CharKey('d'));                   // its reverse
  s.host.KeyAtTick(4, kArrowDown);                     // Red's reverse
  const std::vector<Seen> seen = WatchTicks(s, 8);
  for (int tick = 3; tick <= 8; ++tick) {
    EXPECT_EQ(seen[tick - 1].green, Heading::Left) << tick;
    EXPECT_EQ(seen[tick - 1].red, Heading::Up) << tick;
  }
  EXPECT_EQ(seen[2].lastKey, 'd');
  EXPECT_EQ(seen[7].lastKey, 80);  // an arrow leaves its scan code, which steers nobody
  EXPECT_EQ(s.state.Green.X, 300 - 8);
  EXPECT_EQ(s.state.Green.Y, 150);
  EXPECT_FALSE(s.state.Red.Crashed || s.state.Green.Crashed);
}

TEST(Steering, KeysPressedTogetherAreAppliedOneATickInQueueOrder) {
  Scenario s;
  s.host.KeyWhenWaiting(kNoKey);
  s.host.KeyAtTick(5, kArrowLeft);
  s.host.KeyAtTick(5, CharKey('d'));
  s.host.KeyAtTick(5, kArrowUp);
  const std::vector<Seen> seen = WatchTicks(s, 8);
  EXPECT_EQ(seen[3].red, Heading::Up);  // tick 4
  EXPECT_EQ(seen[4].red, Heading::Left);
  EXPECT_EQ(seen[4].green, Heading::Up);
  EXPECT_EQ(seen[5].green, Heading::Right);
  EXPECT_EQ(seen[5].red, Heading::Left);
  EXPECT_EQ(seen[6].red, Heading::Up);
  EXPECT_EQ(seen[6].green, Heading::Right);
  // Positions: Red turned Left in tick 5 and Up in tick 7, Green Right in tick 6.
  EXPECT_EQ(s.state.Red.X, 350 - 8);
  EXPECT_EQ(s.state.Red.Y, 150 - 6);
  EXPECT_EQ(s.state.Green.X, 300 - 5 + 3);
  EXPECT_EQ(s.state.Green.Y, 150 - 5);
}

TEST(Steering, TheKeyThatEndsTheTitleSteersTheFirstTick) {
  struct Case {
    const char* name;
    KeyPress key;
    Heading red, green;
  };
  const Case cases[] = {
      {"A", CharKey('A'), Heading::Up, Heading::Left},
      {"d", CharKey('d'), Heading::Up, Heading::Right},
      {"left", kArrowLeft, Heading::Left, Heading::Up},
      {"right", kArrowRight, Heading::Right, Heading::Up},
      {"W", CharKey('W'), Heading::Up, Heading::Up},
      {"x", CharKey('x'), Heading::Up, Heading::Up},  // Down is Up's reverse
      {"up", kArrowUp, Heading::Up, Heading::Up},
      {"down", kArrowDown, Heading::Up, Heading::Up},
      {"Q without Alt", CharKey('q'), Heading::Up, Heading::Up},
  };
  for (const Case& c : cases) {
    Scenario s;
    s.host.KeyWhenWaiting(c.key);
    const std::vector<Seen> seen = WatchTicks(s, 1);
    ASSERT_EQ(seen.size(), 1u) << c.name;
    EXPECT_EQ(seen[0].red, c.red) << c.name;
    EXPECT_EQ(seen[0].green, c.green) << c.name;
    EXPECT_FALSE(seen[0].quit) << c.name;
    // The first move already follows the new heading.
    const int redDx = c.red == Heading::Left ? -1 : c.red == Heading::Right ? 1 : -1;
    const int redDy = c.red == Heading::Up ? -1 : 0;
    EXPECT_EQ(s.state.Red.X, 350 + redDx) << c.name;
    EXPECT_EQ(s.state.Red.Y, 150 + redDy) << c.name;
  }
}

TEST(Steering, AltQAtTheTitleEndsTheProgramAfterOneTickWithNoPanel) {
  Scenario s;
  s.host.KeyWhenWaiting(kAltQ);
  ASSERT_EQ(s.Run(), RunEnd::Exited);
  EXPECT_EQ(s.exitCode, 0);
  EXPECT_EQ(s.host.Ticks(), 1);
  EXPECT_EQ(s.host.ScreenCloses(), 1);
  EXPECT_EQ(s.host.TextClears(), 1);
  EXPECT_TRUE(s.state.QuitRequested);
  // Both riders still moved and drew in that tick.
  EXPECT_EQ(s.state.Red.X, 349);
  EXPECT_EQ(s.Pixel(349, 149), kWhite);
  EXPECT_EQ(s.Pixel(299, 149), kWhite);
  // No panel: the panels' blue appears nowhere, and the arena's floor is untouched there.
  for (int y = 0; y < Surface::kHeight; ++y)
    for (int x = 0; x < Surface::kWidth; ++x) ASSERT_NE(s.Pixel(x, y), kBlue) << x << "," << y;
  EXPECT_EQ(s.Pixel(200, 150), kBackground);
}

TEST(Steering, AltQDuringPlayEndsTheRoundAfterThatTick) {
  Scenario s;
  s.host.KeyWhenWaiting(kNoKey);
  s.host.KeyAtTick(30, kAltQ);
  ASSERT_EQ(s.Run(), RunEnd::Exited);
  EXPECT_EQ(s.exitCode, 0);
  EXPECT_EQ(s.host.Ticks(), 30);
  EXPECT_EQ(s.state.Red.X, 350 - 30);
  EXPECT_EQ(s.Pixel(320, 120), kWhite);  // the tick's columns were drawn
  EXPECT_EQ(s.Pixel(270, 120), kWhite);
  const Clock clock = ClockAfter(30);
  EXPECT_EQ(s.state.Red.Cash, clock.pay);  // no panel, no change of cash
  EXPECT_EQ(s.state.Green.Cash, clock.pay);
}

}  // namespace
}  // namespace zb::test
