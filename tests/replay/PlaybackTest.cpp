// The input log is all there is to a run: recorded once, it plays back to the same frames, the
// same checks and the same end, however often; the host's own keys do not steer a playback, and
// a log that the run does not follow says where.
#include <gtest/gtest.h>

#include <functional>

#include "replay/Player.h"
#include "support/ReplayBed.h"

namespace zb::test {
namespace {

using replay::PlaybackEnd;

TEST(Playback, AComputerMatchPlaysBackToTheSameFramesTwice) {
  const Recorded rec = Record(Demonstration(7));
  ASSERT_EQ(rec.exitCode, 0);
  ASSERT_TRUE(rec.log.finished);
  ASSERT_GT(rec.log.checks.size(), 3u) << "a whole match has rounds";
  ASSERT_GT(rec.frames.size(), 1000u);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    const PlayedBack back = PlayBack(rec.log);
    EXPECT_EQ(back.end, PlaybackEnd::Finished) << back.difference.what;
    EXPECT_EQ(back.exitCode, 0);
    EXPECT_EQ(back.roundsChecked + 1, static_cast<int>(rec.log.checks.size()));
    EXPECT_EQ(back.verdict, "the replay played to its end, every round as recorded");
    EXPECT_TRUE(back.frames == rec.frames) << back.frames.size() << " frames against " << rec.frames.size();
  }
}

// Keys of a person: turns, a Ctrl-Break, Alt+Q; each way of ending comes back as it was.
TEST(Playback, ScriptedRunsEndAsTheyDid) {
  struct Case {
    const char* name;
    std::function<void(Scenario&)> script;
    int exitCode;
  };
  const Case cases[] = {
      {"Alt+Q in the second round",
       [](Scenario& s) {
         for (int wait = 0; wait < 6; ++wait) s.host.KeyWhenWaiting(CharKey(' '));
         s.host.KeyAtTick(20, ExtendedKey(kScanLeft));
         s.host.KeyAtTick(25, CharKey('d'));
         s.host.KeyAtTick(400, ExtendedKey(kScanAltQ));
       },
       0},
      {"Ctrl-Break at a panel",
       [](Scenario& s) {
         s.host.KeyWhenWaiting(CharKey(' '));
         s.host.BreakWhenWaiting();
       },
       255},
      {"a full queue drops keys",
       [](Scenario& s) {
         s.host.KeyWhenWaiting(CharKey(' '));
         for (int i = 0; i < 20; ++i) s.host.KeyAtTick(5, CharKey('w'));
         s.host.KeyAtTick(60, ExtendedKey(kScanAltQ));
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Recorded rec = Record(c.script);
    ASSERT_EQ(rec.exitCode, c.exitCode);
    const PlayedBack back = PlayBack(rec.log);
    EXPECT_EQ(back.end, PlaybackEnd::Finished) << back.difference.what;
    EXPECT_EQ(back.exitCode, c.exitCode);
    EXPECT_TRUE(back.frames == rec.frames);
  }
}

// Ended from outside inside a step (a window closed at a tick's pause): the playback ends at
// that same step, before the tick it would have drawn.
TEST(Playback, ARunEndedFromOutsideEndsAtTheSameStep) {
  const Recorded rec = Record([](Scenario& s) {
    s.host.KeyWhenWaiting(CharKey(' '));
    s.host.OnPause([](int tick) {
      if (tick == 100) throw ProgramExit{0};
    });
  });
  ASSERT_TRUE(rec.log.finished);
  ASSERT_EQ(rec.exitCode, 0);
  const PlayedBack back = PlayBack(rec.log);
  EXPECT_EQ(back.end, PlaybackEnd::Finished) << back.difference.what;
  EXPECT_EQ(back.exitCode, 0) << rec.log.endStep << " " << rec.log.exitCode;
  EXPECT_TRUE(back.frames == rec.frames) << back.frames.size() << " frames against " << rec.frames.size();
}

TEST(Playback, TheHostsOwnKeysDoNotSteerAndAltQOrBreakEndIt) {
  const Recorded rec = Record(Demonstration(11));
  {
    SCOPED_TRACE("keys that would turn both riders");
    const PlayedBack back = PlayBack(rec.log, [](Scenario& s) {
      for (int tick = 10; tick < 2000; tick += 7) {
        s.host.KeyAtTick(tick, CharKey('a'));
        s.host.KeyAtTick(tick + 3, ExtendedKey(kScanRight));
      }
    });
    EXPECT_EQ(back.end, PlaybackEnd::Finished) << back.difference.what;
    EXPECT_TRUE(back.frames == rec.frames);
  }
  struct Case {
    const char* name;
    std::function<void(Scenario&)> stop;
    int exitCode;
  };
  const Case stops[] = {
      {"Alt+Q", [](Scenario& s) { s.host.KeyAtTick(100, ExtendedKey(kScanAltQ)); }, 0},
      {"Ctrl-Break", [](Scenario& s) { s.host.BreakAtTick(100); }, 255},
  };
  for (const Case& c : stops) {
    SCOPED_TRACE(c.name);
    const PlayedBack back = PlayBack(rec.log, c.stop);
    EXPECT_EQ(back.end, PlaybackEnd::Stopped);
    EXPECT_EQ(back.verdict, "the replay was stopped");
    EXPECT_EQ(back.exitCode, c.exitCode);
    EXPECT_LE(back.frames.size(), 101u);
  }
}

// Saved at a round's end, as a run cut off would leave it: plays to that panel and stops.
TEST(Playback, ALogSavedAtARoundsEndPlaysToThere) {
  std::vector<replay::InputLog> saved;
  Scenario s;
  s.host.RandomFallback(std::nullopt);
  replay::InputLog log;
  const Recorded whole = Record(Demonstration(5));
  const auto demonstration = Demonstration(5);  // its computer riders live as long as the run
  demonstration(s);
  replay::Recorder recorder(log, s.screen());
  recorder.OnRoundEnd([&saved](const replay::InputLog& now) { saved.push_back(now); });
  s.machine.console.AddObserver(recorder);
  s.Run();
  ASSERT_GE(saved.size(), 2u);
  const replay::InputLog& second = saved[1];
  EXPECT_FALSE(second.finished);
  EXPECT_EQ(second.checks.size(), 2u);
  const PlayedBack back = PlayBack(second);
  EXPECT_EQ(back.end, PlaybackEnd::CutShort) << back.difference.what;
  EXPECT_EQ(back.roundsChecked, 2);
  EXPECT_EQ(back.verdict, "the replay ends after round 2, where its recording was cut off");
  ASSERT_LE(back.frames.size(), whole.frames.size());
  EXPECT_TRUE(std::equal(back.frames.begin(), back.frames.end(), whole.frames.begin()));
}

TEST(Playback, ALogTheRunDoesNotFollowSaysWhichRoundAndTick) {
  const Recorded rec = Record(Demonstration(9));
  ASSERT_GT(rec.log.checks.size(), 3u);
  {
    SCOPED_TRACE("the third round's checksum altered");
    replay::InputLog bad = rec.log;
    bad.checks[2].checksum ^= 1;
    const PlayedBack back = PlayBack(bad);
    EXPECT_EQ(back.end, PlaybackEnd::Mismatch);
    EXPECT_EQ(back.exitCode, replay::Player::kMismatchExit);
    EXPECT_EQ(back.difference.round, 3);
    EXPECT_EQ(back.difference.tick, rec.log.checks[2].tick);
    EXPECT_EQ(back.verdict, "the replay differs from the game at round 3, tick " +
                                std::to_string(rec.log.checks[2].tick) + ": " + back.difference.what);
    EXPECT_FALSE(back.difference.what.empty());
  }
  {
    SCOPED_TRACE("another seed");
    replay::InputLog bad = rec.log;
    bad.seed ^= 0x55;
    const PlayedBack back = PlayBack(bad);
    EXPECT_EQ(back.end, PlaybackEnd::Mismatch);
    EXPECT_EQ(back.exitCode, replay::Player::kMismatchExit);
  }
  {
    SCOPED_TRACE("a key moved later");
    replay::InputLog bad = rec.log;
    bad.keys[bad.keys.size() / 2].step += 3;
    const PlayedBack back = PlayBack(bad);
    EXPECT_EQ(back.end, PlaybackEnd::Mismatch);
  }
}

TEST(Playback, ScriptedRandomNumbersTravelInTheLog) {
  const Recorded rec = Record(
      [](Scenario& s) {
        s.host.KeyWhenWaiting(CharKey(' '));
        s.host.ScriptRandom({1, 0, 0, 120, 90, 0, 1, 0, 0, 200, 100});
        s.host.RandomFallback(0);
        s.host.KeyAtTick(900, ExtendedKey(kScanAltQ));
      },
      true);
  ASSERT_FALSE(rec.log.draws.empty());
  const PlayedBack back = PlayBack(rec.log);
  EXPECT_EQ(back.end, PlaybackEnd::Finished) << back.difference.what;
  EXPECT_TRUE(back.frames == rec.frames);
}

}  // namespace
}  // namespace zb::test

namespace zb::test {
namespace {

// A headless host whose every look of a wait lasts what `look` makes of the time it is given: a
// browser's second, a look cut short by a wake-up, a timer that counts whole milliseconds.
using LookRule = std::function<std::int64_t(std::int64_t given)>;
struct LookingHost final : HeadlessHost {
  explicit LookingHost(LookRule rule) : look(std::move(rule)) {}
  void WaitForInput(std::int64_t maxMicros) override { HeadlessHost::WaitForInput(look(maxMicros)); }
  LookRule look;
};

std::int64_t AsGiven(std::int64_t given) { return given; }
std::int64_t Seconds(std::int64_t) { return 1'000'000; }
std::int64_t WakeUps(std::int64_t) { return 500; }
std::int64_t WholeMillis(std::int64_t given) { return given <= 0 ? 0 : (given + 999) / 1000 * 1000; }
// Every seventh look ends at once, as if something woke it.
LookRule NowAndThenAtOnce() {
  return [looks = 0](std::int64_t given) mutable { return ++looks % 7 == 0 ? 0 : given; };
}

// When the first tick's pause began, by the host's clock: the end of the title's wait.
struct FirstTick final : StepObserver {
  explicit FirstTick(Host& h) : host(h) {}
  void OnStep(std::uint64_t, StepKind kind) override {
    if (kind == StepKind::Pause && at < 0) at = host.NowMicros();
  }
  Host& host;
  std::int64_t at = -1;
};

// Records the title's wait, its key at `keyAt` on a host whose looks follow `rule`, then Alt+Q.
replay::InputLog RecordTitleWait(const LookRule& rule, std::int64_t keyAt, std::int64_t& waitEnd) {
  replay::InputLog log;
  LookingHost host(rule);
  Machine machine(host);
  GameState state{};
  host.KeyAtMicros(keyAt, CharKey(' '));
  host.KeyAtTick(30, ExtendedKey(kScanAltQ));
  replay::Recorder recorder(log, machine.surface);
  recorder.UseClock(host);
  FirstTick first(host);
  machine.console.AddObserver(recorder);
  machine.console.AddObserver(first);
  recorder.Finish(machine.console, RunGame(state));
  waitEnd = first.at;
  return log;
}

// Plays `log` at `pace` on a host whose looks follow `rule`: when the title's wait ended.
std::int64_t PlayTitleWait(const replay::InputLog& log, const LookRule& rule, int pace, PlaybackEnd& end) {
  LookingHost host(rule);
  Machine machine(host);
  GameState state{};
  replay::Player player(log, machine.surface);
  player.Attach(machine.console);
  player.UseClock(host);
  machine.console.SetPace(pace);
  FirstTick first(host);
  machine.console.AddObserver(first);
  player.Finish(machine.console, RunGame(state));
  end = player.End();
  return first.at;
}

// A wait replays as long as it lasted, at each pace, whatever the recording host's looks took
// (a browser's second, with the key in the first look or a later one; wake-ups that end each
// look within a millisecond), and a playing host's look that ends late (whole milliseconds) or
// now and then early is made up by the next: each look ends where its share of the wait does by
// the clock.
TEST(Playback, AWaitLastsAsLongAsItDid) {
  struct Case {
    const char* name;
    LookRule recording;
    std::int64_t keyAt;
    std::uint32_t fullLooks;
    LookRule playing;
  };
  const Case cases[] = {
      {"seconds", Seconds, 5'000'000, 4, AsGiven},
      {"the key in the first second", Seconds, 900'000, 0, AsGiven},
      {"wake-ups", WakeUps, 268'000, 535, AsGiven},
      {"wake-ups, played in whole milliseconds", WakeUps, 268'000, 535, WholeMillis},
      {"wake-ups, played with looks ended at once", WakeUps, 268'000, 535, NowAndThenAtOnce()},
      {"seconds, played with looks ended at once", Seconds, 5'000'000, 4, NowAndThenAtOnce()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::int64_t recordedAt = 0;
    const replay::InputLog log = RecordTitleWait(c.recording, c.keyAt, recordedAt);
    ASSERT_EQ(log.waits.size(), 1u);
    EXPECT_EQ(log.waits[0].millis, c.keyAt / 1000);
    EXPECT_EQ(log.waits[0].looks, c.fullLooks) << "the look in which the key came is no full look";
    for (int pace : {1, 2, 4}) {
      SCOPED_TRACE(pace);
      PlaybackEnd end = PlaybackEnd::Running;
      const std::int64_t playedAt = PlayTitleWait(log, c.playing, pace, end);
      EXPECT_EQ(end, PlaybackEnd::Finished);
      EXPECT_NEAR(static_cast<double>(playedAt), static_cast<double>(recordedAt) / pace, 1500.0);
    }
  }
}

}  // namespace
}  // namespace zb::test
