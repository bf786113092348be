// Whole matches under random play: random keys from the whole keyboard at random ticks, at random
// moments and at every wait, with the real seeded random numbers, and the game state's
// invariants checked between every two ticks; one match in four has the computer on one rider
// or both (long rounds, many bags). Each match is played from a seed that a failure prints, and
// is recorded: a failing match is written as a replay file, which its line names.
//   ZB_SOAK_SEED=<seed>        plays that one match again
//   ZB_SOAK_MATCHES=<n>        how many matches the shards play in all (200 unless set)
//   ZB_SOAK_FIRST=<seed>       the first match's seed (matches take the seeds from there on)
//   ZB_SOAK_WORKERS=<n>, ZB_SOAK_WORKER=<i>
//                              this process plays every n-th match from the i-th (tests/soak/soak
//                              starts one such process per core)
//   ZB_SOAK_REPLAYS=<dir>      where failing matches are written ($ZB_TEST_OUTPUT, or the
//                              temporary directory, unless set)
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "draw/Draw.h"
#include "game/Game.h"
#include "hosts/headless/HeadlessHost.h"
#include "platform/Machine.h"
#include "platform/Surface.h"
#include "players/ComputerPlayers.h"
#include "replay/Recorder.h"
#include "replay/ReplayFile.h"
#include "sim/GameState.h"
#include "support/ReplayBed.h"

namespace zb {
namespace {

constexpr int kShards = 10;
constexpr int kDefaultMatches = 200;
constexpr std::uint64_t kFirstSeed = 0x5EED0000;
constexpr int kMatchTickLimit = 1'500'000;  // a match that runs this long is a fault of its own

int EnvInt(const char* name, int fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

std::uint64_t EnvSeed(const char* name, std::uint64_t fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 0) : fallback;
}

// Which riders the computer plays in the match of `seed`: one match in four has it on a rider
// or both.
enum class Computer { None, Red, Green, Both };
Computer ComputerFor(std::uint64_t seed) {
  switch (seed % 12) {
    case 3: return Computer::Red;
    case 7: return Computer::Green;
    case 11: return Computer::Both;
    default: return Computer::None;
  }
}

// The motion table of the rules: the step each heading makes in one tick, and its reverse.
struct HeadingRow {
  Heading heading;
  int dx, dy;
  Heading reverse;
};
constexpr HeadingRow kHeadingTable[] = {
    {Heading::Up, -1, -1, Heading::Down},
    {Heading::Down, 1, 1, Heading::Up},
    {Heading::Left, -1, 0, Heading::Right},
    {Heading::Right, 1, 0, Heading::Left},
};
const HeadingRow& RowOf(Heading h) {
  for (const HeadingRow& row : kHeadingTable) {
    if (row.heading == h) return row;
  }
  ADD_FAILURE() << "no such heading: " << static_cast<int>(h);
  return kHeadingTable[0];
}

// The key table of the rules: the value of LastKey after a tick that may have turned a rider,
// and the heading it asks for: Green's letters in both cases, and the scan codes of the arrows.
struct KeyRule {
  std::uint8_t lastKey;
  bool red;
  Heading asked;
};
constexpr KeyRule kKeyTable[] = {
    {87, false, Heading::Up},   {119, false, Heading::Up},    {88, false, Heading::Down},
    {120, false, Heading::Down}, {65, false, Heading::Left},  {97, false, Heading::Left},
    {68, false, Heading::Right}, {100, false, Heading::Right}, {72, true, Heading::Up},
    {80, true, Heading::Down},   {75, true, Heading::Left},   {77, true, Heading::Right},
};

// A rider's heading may change in a tick only as the key table and the motion table allow: to
// the heading that LastKey asks of it, unless that is the reverse of where it was heading.
bool HeadingChangeAllowed(Heading before, Heading after, std::uint8_t lastKey, bool red) {
  if (after == before) return true;
  for (const KeyRule& rule : kKeyTable) {
    if (rule.lastKey == lastKey && rule.red == red) {
      return after == rule.asked && rule.asked != RowOf(before).reverse;
    }
  }
  return false;
}

constexpr std::uint8_t kAltQ = 16;  // the scan code of Alt+Q

bool IsHeading(Heading h) { return static_cast<int>(h) >= 1 && static_cast<int>(h) <= 4; }

bool AnyRoundFlag(const GameState& s) {
  return s.Red.Wins || s.Green.Wins || s.Red.GotBag || s.Green.GotBag || s.Red.Crashed ||
         s.Green.Crashed || s.QuitRequested;
}
bool RedShouldWin(const GameState& s) { return s.Red.Cash > 1000 || s.Green.Cash < -2000; }
bool GreenShouldWin(const GameState& s) { return s.Green.Cash > 1000 || s.Red.Cash < -2000; }

// Random key presses from the whole keyboard: the game's own keys most often, any other
// character or extended key besides, and Alt+Q rarely.
class KeySource {
 public:
  explicit KeySource(std::uint64_t seed) : rng_(seed) {}
  std::mt19937_64& rng() { return rng_; }
  int Below(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }
  bool OneIn(int n) { return Below(n) == 0; }

  KeyPress Next() {
    static constexpr char kGreen[] = {'w', 'W', 'x', 'X', 'a', 'A', 'd', 'D'};
    static constexpr std::uint8_t kArrows[] = {72, 80, 75, 77};  // scan codes of up, down, left, right
    if (OneIn(altQOdds_)) return ExtendedKey(kAltQ);
    const int kind = Below(20);
    if (kind < 8) return CharKey(kGreen[Below(8)]);
    if (kind < 16) return ExtendedKey(kArrows[Below(4)]);
    if (kind < 17) return ExtendedKey(Below(2) ? 68 : 65);  // F10 and F7: scan codes that are D, A
    if (kind < 18) return ExtendedKey(static_cast<std::uint8_t>(1 + Below(255)));
    if (kind < 19) return KeyPress{0, 0};  // neither character nor scan code: read as 3
    return KeyPress{static_cast<std::uint8_t>(1 + Below(255)), 0};
  }
  void SetAltQOdds(int odds) { altQOdds_ = odds; }

 private:
  std::mt19937_64 rng_;
  int altQOdds_ = 4000;
};

// What the game state looked like when a round ended: after its last tick, before the outcome.
struct RoundEnd {
  GameState state;
  std::vector<int> rewards;  // RandomBelow(100) draws of the outcome, in order
};

// The headless host with random input, and the checks that run between ticks.
class SoakHost : public HeadlessHost {
 public:
  SoakHost(std::uint64_t seed, GameState& state) : keys_(seed ^ 0xC0FFEE), state_(state) {
    RandomFallback(std::nullopt);
    SetTimeOfDaySeed(seed);
    OnPause([this](int tick) { BetweenTicks(tick); });
  }

  // Some matches are played with keys during play, others check one crafted round.
  bool randomPlayKeys = true;
  bool randomWaitKeys = true;
  std::function<bool(int tick, GameState&)> intervene;  // after the checks of a pause; true: it changed something
  // Counts for the summary.
  int rounds = 0, offSurfaceTicks = 0;
  std::int64_t ticks = 0;
  std::optional<RoundEnd> lastEnd;
  std::vector<GameState> roundEnds;  // kept only when asked for
  bool keepRoundEnds = false;
  bool stoppedOnFault = false;

  KeySource& keys() { return keys_; }

  void WaitForInput(std::int64_t maxMicros) override {
    // A key is given at every wait that has none coming: at once, or after a random delay.
    if (randomWaitKeys && !(lastTimed_ > NowMicros())) {
      if (keys_.OneIn(3)) {
        lastTimed_ = NowMicros() + 1 + keys_.Below(3'000'000);
        KeyAtMicros(lastTimed_, keys_.Next());
      } else {
        KeyWhenWaiting(keys_.Next());
      }
    }
    HeadlessHost::WaitForInput(maxMicros);
  }

  // The outcome's first act is to silence the speaker: the one moment after a round's last tick
  // and before its cash changes. (Ticks silence it too, but with no round-ending flag set.)
  void SetTone(int hz) override {
    HeadlessHost::SetTone(hz);
    if (hz == 0 && !inOutcome_ && AnyRoundFlag(state_)) AtRoundEnd();
  }

  int RandomBelow(int n) override {
    const int value = HeadlessHost::RandomBelow(n);
    EXPECT_TRUE(value >= 0 && value < std::max(n, 1)) << "RandomBelow(" << n << ") gave " << value;
    if (inOutcome_ && n == 100) lastEnd->rewards.push_back(value);
    return value;
  }

  // The checks that need the outcome of the last round once the program has ended.
  void AtProgramEnd() {
    ASSERT_TRUE(inOutcome_) << "the program ended without a round's outcome";
    CheckOutcomeCash();
    EXPECT_TRUE(state_.QuitRequested);
    const GameState& end = lastEnd->state;
    EXPECT_TRUE(end.QuitRequested || end.Red.Wins || end.Green.Wins)
        << "the match ended without a win or Alt+Q";
  }

 private:
  void AtRoundEnd() {
    ++rounds;
    const GameState& s = state_;
    SCOPED_TRACE(testing::Message() << "round end after tick " << Ticks());
    // One look-ahead pixel a tick: a rider crashes or takes the bag, never both.
    EXPECT_FALSE(s.Red.Crashed && s.Red.GotBag);
    EXPECT_FALSE(s.Green.Crashed && s.Green.GotBag);
    // The win test ran on this very cash, last in the tick.
    EXPECT_EQ(s.Red.Wins, RedShouldWin(s));
    EXPECT_EQ(s.Green.Wins, GreenShouldWin(s));
    CheckLastTick();
    lastEnd = RoundEnd{CopyOfFields(s), {}};
    if (keepRoundEnds) roundEnds.push_back(CopyOfFields(s));
    inOutcome_ = true;
    havePrevious_ = false;
  }

  static GameState CopyOfFields(const GameState& s) {
    GameState copy{};
    copy.Red = s.Red;
    copy.Green = s.Green;
    copy.Bag = s.Bag;
    copy.TickCount = s.TickCount;
    copy.LastKey = s.LastKey;
    copy.QuitRequested = s.QuitRequested;
    return copy;
  }

  // Cash after the outcome: -100 for a crash, 50 to 149 for a bag, nothing else.
  void CheckOutcomeCash() {
    const RoundEnd& end = *lastEnd;
    std::size_t next = 0;
    auto reward = [&]() -> int {
      if (next >= end.rewards.size()) {
        ADD_FAILURE() << "a bag was paid without its draw";
        return 0;
      }
      return end.rewards[next++] + 50;
    };
    int red = end.state.Red.Cash, green = end.state.Green.Cash;
    if (end.state.Red.Crashed) red -= 100;
    if (end.state.Green.Crashed) green -= 100;
    if (end.state.Red.GotBag) red += reward();
    if (end.state.Green.GotBag) green += reward();
    EXPECT_EQ(next, end.rewards.size()) << "reward draws without a bag";
    EXPECT_EQ(state_.Red.Cash, static_cast<std::int16_t>(red));
    EXPECT_EQ(state_.Green.Cash, static_cast<std::int16_t>(green));
  }

  // What one tick may have done, seen from the pause after it (or from the round's end).
  void CheckLastTick() {
    const GameState& s = state_;
    EXPECT_TRUE(s.TickCount >= 0 && s.TickCount <= 19) << "TickCount " << s.TickCount;
    EXPECT_TRUE(IsHeading(s.Red.Heading) && IsHeading(s.Green.Heading));
    if (!havePrevious_) return;
    const GameState& p = previous_;
    EXPECT_EQ(s.TickCount, (p.TickCount + 1) % 20);
    const int pay = s.TickCount == 0 ? 1 : 0;
    EXPECT_EQ(s.Red.Cash, static_cast<std::int16_t>(p.Red.Cash + pay)) << "cash changed in a tick";
    EXPECT_EQ(s.Green.Cash, static_cast<std::int16_t>(p.Green.Cash + pay));
    EXPECT_EQ(s.Red.ShownCash, s.Red.Cash);
    EXPECT_EQ(s.Green.ShownCash, s.Green.Cash);
    // LastKey is 0 only between the two reads of an extended key, within a tick.
    EXPECT_NE(s.LastKey, 0);
    for (auto [now, before, red] :
         {std::tuple{&s.Red, &p.Red, true}, std::tuple{&s.Green, &p.Green, false}}) {
      // A turn only as the keys allow, and exactly one step along the heading, 16 bits wrapping.
      EXPECT_TRUE(HeadingChangeAllowed(before->Heading, now->Heading, s.LastKey, red))
          << (red ? "Red" : "Green") << " from " << static_cast<int>(before->Heading) << " to "
          << static_cast<int>(now->Heading) << " with LastKey " << int{s.LastKey};
      const HeadingRow& step = RowOf(now->Heading);
      EXPECT_EQ(now->X, Add16(before->X, step.dx));
      EXPECT_EQ(now->Y, Add16(before->Y, step.dy));
    }
    if (s.Bag.Phase != BagPhase::Absent) {
      EXPECT_TRUE(s.Bag.X >= 200 && s.Bag.X <= 369 && s.Bag.Y >= 0 && s.Bag.Y <= 199)
          << "bag at " << s.Bag.X << ", " << s.Bag.Y;
    }
  }

  // The screen as it would be without the bag, the bagless screen: the screen with the bag's
  // current image taken off. Between two ticks it may change only in the two new trail columns
  // and on the cash board, so a bag image left behind, put twice or missing shows as a change
  // elsewhere. Only the pixels the surface reports as drawn on, and the rectangles of the bag
  // before and after the tick, can change; every 256 ticks the whole screen is compared.
  struct Box {
    int x1 = Surface::kWidth, y1 = Surface::kHeight, x2 = -1, y2 = -1;
    void Take(int ax1, int ay1, int ax2, int ay2) {
      x1 = std::max(0, std::min(x1, ax1));
      y1 = std::max(0, std::min(y1, ay1));
      x2 = std::min(Surface::kWidth - 1, std::max(x2, ax2));
      y2 = std::min(Surface::kHeight - 1, std::max(y2, ay2));
    }
  };
  static constexpr std::size_t kScreenSize = std::size_t{Surface::kWidth} * Surface::kHeight;

  struct BagOnScreen {
    const std::vector<std::uint8_t>* image = nullptr;  // null when Absent
    int x = 0, y = 0, w = 0, h = 0;
    std::uint8_t At(int px, int py) const {
      if (image == nullptr || px < x || py < y || px >= x + w || py >= y + h) return 0;
      return (*image)[4 + static_cast<std::size_t>((py - y) * w + (px - x))];
    }
  };
  BagOnScreen CurrentBag() {
    BagOnScreen bag;
    const GameState& s = state_;
    if (s.Bag.Phase == BagPhase::Absent) return bag;
    const std::vector<std::uint8_t>& image = s.Bag.Phase == BagPhase::Resting ? s.BagRestImage : s.BagHopImage;
    if (image.size() < 4) {
      ADD_FAILURE() << "a bag in play without its image";
      return bag;
    }
    bag.w = image[0] | image[1] << 8;
    bag.h = image[2] | image[3] << 8;
    if (image.size() != 4u + static_cast<std::size_t>(bag.w * bag.h)) {
      ADD_FAILURE() << "a bag image of the wrong size";
      return bag;
    }
    bag.image = &image;
    bag.x = s.Bag.X;
    bag.y = s.Bag.Y;
    return bag;
  }

  // The whole bagless screen; false when a pixel lies outside 0 to 15.
  bool WholeBaglessScreen(std::vector<std::uint8_t>& out) {
    const std::uint8_t* px = surface_->Pixels();
    out.resize(kScreenSize);
    std::memcpy(out.data(), px, kScreenSize);
    static_assert(kScreenSize % 8 == 0);
    std::uint64_t bits = 0;  // every pixel's high bits at once, eight pixels a word
    for (std::size_t i = 0; i < kScreenSize; i += 8) {
      std::uint64_t word;
      std::memcpy(&word, out.data() + i, 8);
      bits |= word;
    }
    const BagOnScreen bag = CurrentBag();
    for (int y = std::max(bag.y, 0); bag.image && y < std::min(bag.y + bag.h, Surface::kHeight); ++y) {
      for (int x = std::max(bag.x, 0); x < std::min(bag.x + bag.w, Surface::kWidth); ++x) {
        out[static_cast<std::size_t>(y) * Surface::kWidth + x] ^= bag.At(x, y);
      }
    }
    return (bits & 0xF0F0F0F0F0F0F0F0ull) == 0;
  }

  static bool InColumn(const Rider& r, int x, int y) { return x == r.X && y >= r.Y && y <= r.Y + 8; }

  void ReportChange(int x, int y, int from, int to) {
    if (++reportedChanges_ > 5) return;
    ADD_FAILURE() << "bagless pixel (" << x << ", " << y << ") went from " << from << " to " << to
                  << " (bag phase " << static_cast<int>(state_.Bag.Phase) << " at " << state_.Bag.X << ", "
                  << state_.Bag.Y << ")";
  }

  void CheckScreen(bool sameRound, int tick) {
    const BagOnScreen bag = CurrentBag();
    const DirtyRect dirty = surface_->TakeDirty();
    if (!sameRound) {
      // A fresh round: cleared screen, arena and empty board, the same every time.
      EXPECT_TRUE(WholeBaglessScreen(shadow_)) << "a pixel outside 0 to 15";
      if (freshRound_.empty()) freshRound_ = shadow_;
      EXPECT_TRUE(shadow_ == freshRound_) << "a round did not start on a fresh field";
      previousBag_ = bag;
      return;
    }
    Box box;
    if (!dirty.Empty()) box.Take(dirty.x1, dirty.y1, dirty.x2, dirty.y2);
    for (const BagOnScreen* b : {static_cast<const BagOnScreen*>(&previousBag_), &bag}) {
      if (b->image != nullptr) box.Take(b->x, b->y, b->x + b->w - 1, b->y + b->h - 1);
    }
    const std::uint8_t* px = surface_->Pixels();
    int high = 0;
    for (int y = box.y1; y <= box.y2; ++y) {
      const bool onBoard = y >= 300 && y <= 440;
      for (int x = box.x1; x <= box.x2; ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * Surface::kWidth + x;
        high |= px[at];
        const std::uint8_t now = static_cast<std::uint8_t>(px[at] ^ bag.At(x, y));
        if (now != shadow_[at] && !(onBoard && x >= 100 && x <= 540) && !InColumn(state_.Red, x, y) &&
            !InColumn(state_.Green, x, y)) {
          ReportChange(x, y, shadow_[at], now);
        }
        shadow_[at] = now;
      }
    }
    EXPECT_EQ(high & 0xF0, 0) << "a pixel outside 0 to 15";
    previousBag_ = bag;
    if (tick % 256 == 0) {
      // The incremental picture against the whole screen: nothing changed unreported.
      EXPECT_TRUE(WholeBaglessScreen(whole_)) << "a pixel outside 0 to 15";
      EXPECT_TRUE(whole_ == shadow_) << "the screen changed where the surface reported nothing";
      shadow_.swap(whole_);
    }
  }

  void BetweenTicks(int tick) {
    SCOPED_TRACE(testing::Message() << "pause before tick " << tick);
    GameState& s = state_;
    ++ticks;
    const bool sameRound = havePrevious_;
    if (inOutcome_) {
      CheckOutcomeCash();
      inOutcome_ = false;
      EXPECT_EQ(s.Bag.Phase, BagPhase::Absent);
      EXPECT_EQ(s.LastKey, 32);
      EXPECT_TRUE(s.Red.X == 350 && s.Red.Y == 150 && s.Green.X == 300 && s.Green.Y == 150);
      EXPECT_TRUE(s.Red.Heading == Heading::Up && s.Green.Heading == Heading::Up);
    } else if (!sameRound) {
      EXPECT_EQ(tick, 1);
      EXPECT_TRUE(s.Red.Cash == 0 && s.Green.Cash == 0 && s.TickCount == 0);
    } else {
      CheckLastTick();
      // The round went on, so the win test found nobody across a threshold.
      EXPECT_FALSE(RedShouldWin(s) || GreenShouldWin(s));
    }
    // Every round-ending flag is false at the start of a tick.
    EXPECT_FALSE(AnyRoundFlag(s)) << "a round-ending flag at the start of a tick";
    CheckScreen(sameRound, tick);
    if (!Surface::Inside(s.Red.X, s.Red.Y) || !Surface::Inside(s.Green.X, s.Green.Y)) ++offSurfaceTicks;

    if (randomPlayKeys && keys_.OneIn(6)) {
      const int burst = keys_.OneIn(40) ? 1 + keys_.Below(24) : 1;  // now and then more than the queue holds
      for (int i = 0; i < burst; ++i) {
        if (keys_.OneIn(2)) {
          KeyAtTick(tick, keys_.Next());
        } else {
          const std::int64_t at = NowMicros() + 1 + keys_.Below(40'000);
          lastTimed_ = std::max(lastTimed_, at);
          KeyAtMicros(at, keys_.Next());
        }
      }
    }
    const bool intervened = intervene && intervene(tick, s);
    // After the first fault the match stops at the next pause, so one fault reports once.
    if (testing::Test::HasFailure() && !stoppedOnFault) {
      stoppedOnFault = true;
      StopAtTick(tick + 1);
    }
    previous_ = CopyOfFields(s);
    havePrevious_ = true;
    // A pause of the intervention's making is taken as the new baseline of the screen too.
    if (intervened) {
      WholeBaglessScreen(shadow_);
      surface_->TakeDirty();
      previousBag_ = CurrentBag();
    }
  }

  KeySource keys_;
  GameState& state_;
  GameState previous_{};
  bool havePrevious_ = false;
  bool inOutcome_ = false;
  std::int64_t lastTimed_ = -1;
  std::vector<std::uint8_t> shadow_, whole_, freshRound_;
  BagOnScreen previousBag_;
  int reportedChanges_ = 0;
};

struct Totals {
  int matches = 0, rounds = 0, wins = 0, quits = 0, offSurfaceMatches = 0, computerMatches = 0;
  std::int64_t ticks = 0;
};

struct SoakMatch {
  explicit SoakMatch(std::uint64_t seed, Computer computer = Computer::None)
      : host(seed, state), machine(host),
        players(computer == Computer::Red || computer == Computer::Both,
                computer == Computer::Green || computer == Computer::Both, seed),
        recorder(log, machine.surface) {
    recorder.UseClock(host);
    machine.console.AddObserver(recorder);
    if (computer == Computer::None) return;
    host.AddInputSource(players);
    // The computer's riders steer alone when it has both: long rounds and many bags. Alt+Q is
    // rare in their matches, which the win ends.
    host.randomPlayKeys = computer != Computer::Both;
    host.keys().SetAltQOdds(40000);
  }
  // Plays the program to its end; false when it stopped or stalled instead.
  void Play() {
    host.StopAtTick(kMatchTickLimit);
    try {
      exitCode = RunGame(state);
      recorder.Finish(machine.console, exitCode);
    } catch (const HeadlessStop&) {
      recorder.Finish(machine.console, 0);
      if (host.stoppedOnFault) return;
      FAIL() << "the match was still going after " << kMatchTickLimit << " ticks";
    } catch (const HeadlessStall& stall) {
      recorder.Finish(machine.console, 0);
      FAIL() << "the game waited for a key with none to come, at tick " << stall.tick;
    }
    EXPECT_EQ(exitCode, 0);
    EXPECT_FALSE(host.ScreenOpen());
    EXPECT_EQ(host.TextClears(), 1);
    host.AtProgramEnd();
  }

  GameState state{};
  SoakHost host;
  Machine machine;
  players::ComputerPlayers players;
  replay::InputLog log;
  replay::Recorder recorder;
  int exitCode = -1;
};

// Writes a failing match's replay and gives the line that says how to watch it.
std::string KeepReplay(const replay::InputLog& log, std::uint64_t seed) {
  const char* dirEnv = std::getenv("ZB_SOAK_REPLAYS");
  if (dirEnv == nullptr || *dirEnv == '\0') dirEnv = std::getenv("ZB_TEST_OUTPUT");
  const std::filesystem::path dir =
      dirEnv != nullptr && *dirEnv != '\0' ? std::filesystem::path(dirEnv) : std::filesystem::temp_directory_path();
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  const std::filesystem::path path = dir / ("soak-" + std::to_string(seed) + ".zbr");
  std::string error;
  if (!replay::WriteLogFile(path.string(), log, error)) return "its replay could not be written: " + error;
  return "replay: " + path.string() + " (watch it: zelbarrovantine --replay " + path.string() + ")";
}

void PlayOne(std::uint64_t seed, Totals& totals) {
  SCOPED_TRACE(testing::Message() << "seed " << seed << " (replay: ZB_SOAK_SEED=" << seed << ")");
  auto m = std::make_unique<SoakMatch>(seed, ComputerFor(seed));
  m->Play();
  ++totals.matches;
  if (ComputerFor(seed) != Computer::None) ++totals.computerMatches;
  totals.rounds += m->host.rounds;
  totals.ticks += m->host.ticks;
  if (m->host.offSurfaceTicks > 0) ++totals.offSurfaceMatches;
  if (m->host.lastEnd && (m->host.lastEnd->state.Red.Wins || m->host.lastEnd->state.Green.Wins)) {
    ++totals.wins;
  } else {
    ++totals.quits;
  }
  if (testing::Test::HasFailure()) {
    std::cout << "failing seed: " << seed << "; " << KeepReplay(m->log, seed) << "\n";
  }
}

class Soak : public testing::TestWithParam<int> {};

TEST_P(Soak, RandomMatchesKeepTheInvariants) {
  const int shard = GetParam();
  if (const char* only = std::getenv("ZB_SOAK_SEED"); only != nullptr && *only != '\0') {
    if (shard != 0) GTEST_SKIP() << "replaying one seed in shard 0";
    Totals totals;
    PlayOne(std::strtoull(only, nullptr, 0), totals);
    return;
  }
  const std::int64_t matches = std::max<std::int64_t>(EnvSeed("ZB_SOAK_MATCHES", kDefaultMatches), 0);
  const std::uint64_t first = EnvSeed("ZB_SOAK_FIRST", kFirstSeed);
  const int workers = std::max(EnvInt("ZB_SOAK_WORKERS", 1), 1);
  const int worker = std::clamp(EnvInt("ZB_SOAK_WORKER", 0), 0, workers - 1);
  Totals totals;
  // Match i goes to worker i % workers, and within it to shard (i / workers) % kShards.
  const std::int64_t stride = static_cast<std::int64_t>(workers) * kShards;
  for (std::int64_t i = worker + static_cast<std::int64_t>(shard) * workers; i < matches; i += stride) {
    PlayOne(first + static_cast<std::uint64_t>(i), totals);
    if (HasFatalFailure()) return;
  }
  std::cout << "shard " << shard << ": " << totals.matches << " matches, " << totals.rounds << " rounds, "
            << totals.ticks << " ticks; " << totals.wins << " ended by a win, " << totals.quits
            << " by Alt+Q; " << totals.offSurfaceMatches << " with a rider off the surface; "
            << totals.computerMatches << " with the computer\n";
}

INSTANTIATE_TEST_SUITE_P(Shards, Soak, testing::Range(0, kShards));

// What the soak keeps of a match, its replay, plays back to the very frames the match showed:
// random keys, the computer on one rider and on both, and a match stopped at a fault alike.
TEST(SoakReplay, AMatchsReplayPlaysBackToItsFrames) {
  for (std::uint64_t seed : {kFirstSeed + 1, kFirstSeed + 3, kFirstSeed + 11}) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    const Computer computer = ComputerFor(seed);
    auto m = std::make_unique<SoakMatch>(seed, computer);
    test::FrameSums frames(m->machine.surface);
    m->machine.console.AddObserver(frames);
    if (seed == kFirstSeed + 1) m->host.StopAtTick(500);  // as a fault found there stops it
    try {
      m->exitCode = RunGame(m->state);
      m->recorder.Finish(m->machine.console, m->exitCode);
    } catch (const HeadlessStop&) {
      m->recorder.Finish(m->machine.console, 0);
    }
    ASSERT_GT(frames.sums.size(), 100u);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zb-soak-" + std::to_string(getpid()));
    setenv("ZB_SOAK_REPLAYS", dir.string().c_str(), 1);
    const std::string line = KeepReplay(m->log, seed);
    unsetenv("ZB_SOAK_REPLAYS");
    const std::string path = (dir / ("soak-" + std::to_string(seed) + ".zbr")).string();
    EXPECT_EQ(line, "replay: " + path + " (watch it: zelbarrovantine --replay " + path + ")");
    replay::InputLog read;
    std::string error;
    ASSERT_TRUE(replay::ReadLogFile(path, read, error)) << error;
    const test::PlayedBack back = test::PlayBack(read);
    EXPECT_EQ(back.end, replay::PlaybackEnd::Finished) << back.difference.what;
    EXPECT_TRUE(back.frames == frames.sums) << back.frames.size() << " frames against " << frames.sums.size();
    std::filesystem::remove_all(dir);
  }
}

// Both riders are put off the surface heading away from it, and the round runs on with no key
// for 70,500 ticks: their 16-bit positions wrap at the ends of the range, bring them back across
// the surface on two empty rows, and off again. The cash is held below the win threshold by
// hand, so only Alt+Q ends the round.
TEST(SoakLongRound, RidersOffTheSurfaceWrapAroundTheSixteenBitRange) {
  constexpr std::uint64_t kSeed = 0x10A6;
  constexpr int kRoundTicks = 70'500;
  constexpr int kRedRow = 465, kGreenRow = 475;
  SCOPED_TRACE(testing::Message() << "seed " << kSeed);
  auto m = std::make_unique<SoakMatch>(kSeed);
  SoakHost& host = m->host;
  host.randomPlayKeys = false;
  host.randomWaitKeys = false;
  host.KeyWhenWaiting(CharKey(' '));  // the title's key
  int wrapsRed = 0, wrapsGreen = 0, redOnSurface = 0, greenOnSurface = 0;
  std::int16_t lastRedX = 0, lastGreenX = 0;
  host.intervene = [&](int tick, GameState& s) {
    bool changed = false;
    if (tick == 1) {
      changed = true;
      s.Red.X = 700;
      s.Red.Y = kRedRow;
      s.Red.Heading = Heading::Right;
      s.Green.X = -60;
      s.Green.Y = kGreenRow;
      s.Green.Heading = Heading::Left;
      host.KeyAtTick(1 + kRoundTicks, ExtendedKey(kAltQ));
    } else {
      if (s.Red.X < lastRedX) ++wrapsRed;
      if (s.Green.X > lastGreenX) ++wrapsGreen;
      if (Surface::Inside(s.Red.X, s.Red.Y)) ++redOnSurface;
      if (Surface::Inside(s.Green.X, s.Green.Y)) ++greenOnSurface;
    }
    lastRedX = s.Red.X;
    lastGreenX = s.Green.X;
    if (s.Red.Cash >= 900) {
      s.Red.Cash = s.Green.Cash = s.Red.ShownCash = s.Green.ShownCash = 0;
      changed = true;
    }
    return changed;
  };
  m->Play();
  EXPECT_EQ(host.rounds, 1);
  EXPECT_EQ(host.ticks, 1 + kRoundTicks);
  EXPECT_EQ(wrapsRed, 1);
  EXPECT_EQ(wrapsGreen, 1);
  EXPECT_EQ(redOnSurface, Surface::kWidth);
  EXPECT_EQ(greenOnSurface, Surface::kWidth);
  // 70,501 steps from the positions set before tick 1, modulo 2^16.
  EXPECT_EQ(m->state.Red.X, static_cast<std::int16_t>(700 + kRoundTicks + 1 - 65536));
  EXPECT_EQ(m->state.Green.X, static_cast<std::int16_t>(-60 - kRoundTicks - 1 + 65536));
  EXPECT_FALSE(m->state.Red.Crashed || m->state.Green.Crashed);
  // Both crossed the whole surface on their rows after the wrap, drawing their columns.
  const Surface& screen = m->machine.surface;
  for (int x = 0; x < Surface::kWidth; ++x) {
    ASSERT_EQ(screen.GetPixel(x, kRedRow), kWhite) << x;
    ASSERT_EQ(screen.GetPixel(x, kRedRow + 1), kRedDark) << x;
    ASSERT_EQ(screen.GetPixel(x, kGreenRow), kWhite) << x;
    ASSERT_EQ(screen.GetPixel(x, kGreenRow + 1), kGreenDark) << x;
  }
}

// Red is put below the surface heading Down, Green beside it heading Left. Red's X and Y wrap
// together, so after 64,935 steps Red comes back over the top edge, one step short of the far
// wall's white top, which its look-ahead finds: a crash, after the longest round the riders can
// make, with its panel and its penalty like any other. Green, back across the surface on an
// empty row by then, rides on. Alt+Q in the next round's first tick ends the match.
TEST(SoakLongRound, ARiderBackOverTheTopEdgeCrashesIntoTheFarWall) {
  constexpr std::uint64_t kSeed = 0x10A7;
  constexpr int kCrashTick = 64'935;
  SCOPED_TRACE(testing::Message() << "seed " << kSeed);
  auto m = std::make_unique<SoakMatch>(kSeed);
  SoakHost& host = m->host;
  host.randomPlayKeys = false;
  host.randomWaitKeys = false;
  host.keepRoundEnds = true;
  host.KeyWhenWaiting(CharKey(' '));  // the title's key
  host.KeyWhenWaiting(CharKey(' '));  // Red's crash panel
  host.KeyAtTick(kCrashTick + 1, ExtendedKey(kAltQ));
  host.intervene = [&](int tick, GameState& s) {
    bool changed = false;
    if (tick == 1) {
      s.Red.X = 700;
      s.Red.Y = 600;
      s.Red.Heading = Heading::Down;
      s.Green.X = -60;
      s.Green.Y = 475;
      s.Green.Heading = Heading::Left;
      changed = true;
    }
    if (tick <= kCrashTick && s.Red.Cash >= 900) {
      s.Red.Cash = s.Green.Cash = s.Red.ShownCash = s.Green.ShownCash = 0;
      changed = true;
    }
    return changed;
  };
  m->Play();
  EXPECT_EQ(host.rounds, 2);
  EXPECT_EQ(host.ticks, kCrashTick + 1);
  ASSERT_EQ(host.roundEnds.size(), 2u);
  // 64,935 steps from (700, 600), modulo 2^16: just above the top edge, the far wall ahead.
  const GameState& crash = host.roundEnds[0];
  EXPECT_TRUE(crash.Red.Crashed);
  EXPECT_EQ(crash.Red.X, 99);
  EXPECT_EQ(crash.Red.Y, -1);
  EXPECT_FALSE(crash.Green.Crashed || crash.Green.GotBag || crash.QuitRequested);
  EXPECT_EQ(crash.Green.X, -60 - kCrashTick + 65536);
  EXPECT_TRUE(host.roundEnds[1].QuitRequested);
  EXPECT_EQ(m->state.Red.Cash, static_cast<std::int16_t>(crash.Red.Cash - 100));
}

}  // namespace
}  // namespace zb
