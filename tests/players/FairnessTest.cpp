// The computer plays as a person at the same keyboard would: it sees the screen alone, presses
// its own rider's keys and no others, at most one key a tick and only to change direction, never
// to reverse, and a key of someone else's queued before its own makes it wait a tick.
#include <gtest/gtest.h>

#include <set>

#include "PlayerBed.h"
#include "hosts/headless/HeadlessHost.h"
#include "platform/Console.h"
#include "platform/Surface.h"
#include "players/ComputerPlayers.h"
#include "players/PanelDismisser.h"

namespace zb {
namespace {

using test::PlayerBed;
using test::RunEnd;

// The heading a key asks for, and whose key it is (Red's arrows, Green's letters).
struct Asked {
  bool red;
  Heading dir;
};
bool KeyAsks(KeyPress key, Asked& asked) {
  if (key.character == 0) {
    asked.red = true;
    switch (key.scanCode) {
      case kScanUp: asked.dir = Heading::Up; return true;
      case kScanDown: asked.dir = Heading::Down; return true;
      case kScanLeft: asked.dir = Heading::Left; return true;
      case kScanRight: asked.dir = Heading::Right; return true;
      default: return false;
    }
  }
  asked.red = false;
  switch (key.character) {
    case 'w': asked.dir = Heading::Up; return true;
    case 'x': asked.dir = Heading::Down; return true;
    case 'a': asked.dir = Heading::Left; return true;
    case 'd': asked.dir = Heading::Right; return true;
    default: return false;
  }
}

Heading HeadingOf(const Rider& rider) { return rider.Heading; }

// Plays a demonstration match (or as much of it as `ticks` allows) and checks every key.
void CheckEveryKey(bool red, bool green, int ticks) {
  PlayerBed bed(red, green);
  players::PanelDismisser dismisser;
  if (red && green) {
    bed.s.host.AddInputSource(dismisser);
  } else {
    for (int i = 0; i < 40; ++i) bed.s.host.KeyWhenWaiting(CharKey(' '));  // a person ends the waits
  }
  bed.s.host.RandomFallback(std::nullopt);  // the real game's random numbers: bags come and go
  bed.s.host.StopAtTick(ticks);
  int bad = 0, own = 0, changes = 0, reverses = 0;
  bed.log.onPress = [&](KeyPress key) {
    Asked asked{};
    if (!KeyAsks(key, asked)) {
      ++bad;
      return;
    }
    if (asked.red ? red : green) ++own;
    const Heading heading = HeadingOf(asked.red ? bed.s.state.Red : bed.s.state.Green);
    if (asked.dir != heading) ++changes;
    if (asked.dir == Reverse(heading)) ++reverses;
  };
  const RunEnd end = bed.s.Run();
  EXPECT_TRUE(end == RunEnd::Stopped || end == RunEnd::Exited || end == RunEnd::Stalled);
  ASSERT_GT(bed.log.pressed.size(), 20u);
  EXPECT_EQ(bad, 0) << "a key that steers no rider";
  EXPECT_EQ(own, static_cast<int>(bed.log.pressed.size())) << "a key of the other rider's";
  EXPECT_EQ(changes, own) << "a key that asks for the heading the rider has";
  EXPECT_EQ(reverses, 0);
  for (std::size_t i = 0; i < bed.log.perPause.size(); ++i) ASSERT_LE(bed.log.perPause[i], 1) << "pause " << i + 1;
  EXPECT_EQ(bed.log.waitKeys, 0) << "the players pressed keys at a wait";
}

TEST(Fairness, AtMostOneKeyATickOnlyItsOwnRidersAndOnlyToTurn) {
  {
    SCOPED_TRACE("Red");
    CheckEveryKey(true, false, 3000);
  }
  {
    SCOPED_TRACE("Green");
    CheckEveryKey(false, true, 3000);
  }
  {
    SCOPED_TRACE("both");
    CheckEveryKey(true, true, 6000);
  }
}

// The arena's white outline, as the round's set-up draws it, by the surface's own calls.
void DrawOutline(Surface& screen) {
  for (int x = 0; x <= 380; ++x) screen.PutPixel(x, 0, 15);
  for (int x = 250; x <= 630; ++x) screen.PutPixel(x, 250, 15);
  for (int k = 0; k <= 250; ++k) {
    screen.PutPixel(k, k, 15);
    screen.PutPixel(380 + k, k, 15);
  }
}

TEST(Fairness, PlaysFromASurfaceAloneWithNoGameBehindIt) {
  // No game state, no run: a surface drawn by hand and a key queue. The round starts with a
  // white line right across Red's way, so straight on it would crash in its first tick.
  HeadlessHost host;
  Console keys(host);
  Surface screen;
  DrawOutline(screen);
  // Lines across Red's way, and two below its start row, so that after one turn only straight on is open.
  for (int a = 180; a <= 220; ++a) {
    screen.PutPixel(a + 148, 148, 15);
    screen.PutPixel(a + 152, 152, 15);
  }
  players::ComputerPlayers computer(true, false);
  computer.AtPause(screen, keys, 0);
  ASSERT_EQ(keys.QueuedKeys(), 1);
  ASSERT_EQ(keys.NextKey(), 0);
  const std::uint8_t scan = keys.NextKey();
  ASSERT_TRUE(scan == kScanLeft || scan == kScanRight) << int{scan};
  // The tick that follows, drawn by hand: Red's first head one step to that side.
  const int x = scan == kScanLeft ? 349 : 351;
  screen.PutPixel(x, 150, 15);
  for (int y = 151; y <= 158; ++y) screen.PutPixel(x, y, 4);
  computer.AtPause(screen, keys, 15000);
  EXPECT_EQ(keys.QueuedKeys(), 0) << "a key with nothing to change";
  const players::ComputerRider* red = computer.Brain(RiderId::Red);
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(players::ScreenX(red->Own().Head()), x);
  EXPECT_EQ(red->Own().Heading(), scan == kScanLeft ? Heading::Left : Heading::Right);
}

TEST(Fairness, WaitsATickWhenAnotherKeyIsQueuedBeforeItsOwn) {
  // Just before tick 40 a line is drawn three points ahead of Red, and the other player presses
  // Q (which steers nobody) a moment before Red's player looks. Red's key goes in behind the Q,
  // so Red turns a tick late, in tick 41, and its player presses nothing more meanwhile.
  PlayerBed bed(true, false);
  int turnTick = 0;
  Heading before = Heading::Up;
  bed.onPause = [&](int tick) {
    const players::Cell head = players::CellAt(bed.s.state.Red.X, bed.s.state.Red.Y);
    const Heading heading = HeadingOf(bed.s.state.Red);
    if (tick == 40) {
      before = heading;
      const players::Cell wall = players::Move(head, heading, 3);
      const bool across = heading == Heading::Up || heading == Heading::Down;
      for (int i = -20; i <= 20; ++i) {
        const players::Cell c{wall.a + (across ? i : 0), wall.d + (across ? 0 : i)};
        bed.s.screen().PutPixel(players::ScreenX(c), players::ScreenY(c), 15);
      }
      bed.s.machine.console.PushKey(CharKey('q'));
    }
    if (tick > 40 && turnTick == 0 && heading != before) turnTick = tick - 1;  // the tick just played
  };
  bed.s.host.KeyWhenWaiting(CharKey(' '));
  bed.s.host.StopAtTick(60);
  ASSERT_EQ(bed.s.Run(), RunEnd::Stopped);
  EXPECT_FALSE(bed.s.state.Red.Crashed);
  ASSERT_GE(bed.log.perPause.size(), 41u);
  EXPECT_EQ(bed.log.perPause[39], 1) << "no key at tick 40";
  EXPECT_EQ(bed.log.perPause[40], 0) << "a second key while the first still waits";
  EXPECT_EQ(turnTick, 41);
}

}  // namespace
}  // namespace zb
