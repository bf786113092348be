// Playback of an input log: keys at their steps, the checks at round ends, the end.
#include "replay/Player.h"

#include <algorithm>

#include "platform/Console.h"
#include "platform/Host.h"
#include "platform/ProgramExit.h"
#include "platform/Surface.h"
#include "replay/Recorder.h"

namespace zb::replay {
namespace {
constexpr int kQuitExit = 0;    // Alt+Q ends the playback as it ends a match
constexpr int kBreakExit = 255;  // Ctrl-Break, as in the game
// The longest look a replay's wait is given: the host wakes at least this often.
constexpr std::int64_t kLongestLookMicros = 5'000'000;
}  // namespace

Player::Player(const InputLog& log, const Surface& screen) : log_(log), screen_(screen) {}

void Player::Attach(Console& console) {
  console.SetFeed(this);
  console.SetGate(this);
}

void Player::Differs(const std::string& what) {
  end_ = PlaybackEnd::Mismatch;
  difference_ = Difference{static_cast<int>(nextCheck_) + 1, ticks_, what};
  throw ProgramExit{kMismatchExit};
}

void Player::FeedStep(std::uint64_t step, StepKind kind, Console& console) {
  if (stopCode_ >= 0) {
    end_ = PlaybackEnd::Stopped;
    throw ProgramExit{stopCode_};
  }
  if (step >= log_.endStep) {
    if (log_.finished) {
      // The run was ended from outside inside this step: end it here, and check the screen.
      end_ = PlaybackEnd::Finished;
      if (!log_.checks.empty() && ScreenChecksum(screen_) != log_.checks.back().checksum) {
        Differs("the screen at the end");
      }
      throw ProgramExit{log_.exitCode};
    }
    end_ = PlaybackEnd::CutShort;
    throw ProgramExit{0};
  }
  if (kind == StepKind::Pause) ++ticks_;
  lookMicros_ = -1;
  keysAfterLook_ = false;
  while (nextWait_ < log_.waits.size() && log_.waits[nextWait_].step < step) ++nextWait_;
  if (kind == StepKind::Wait && nextWait_ < log_.waits.size()) {
    const WaitLength& wait = log_.waits[nextWait_];
    if (wait.firstLook <= step && step <= wait.step) lookMicros_ = LookOf(wait, step, console.Pace());
  }
  const bool roundEnd = IsRoundEnd(kind, tickSinceWait_);
  const bool checkDue = nextCheck_ < log_.checks.size() && log_.checks[nextCheck_].step == step &&
                        !(log_.finished && nextCheck_ + 1 == log_.checks.size());
  if (roundEnd != checkDue) Differs(roundEnd ? "a round ended early" : "the round did not end");
  if (roundEnd) {
    if (ScreenChecksum(screen_) != log_.checks[nextCheck_].checksum) Differs("the screen at the round's end");
    ++nextCheck_;
    ++roundsChecked_;
  }
  if (!keysAfterLook_) FeedKeys(step, console);
}

void Player::FeedAfterLook(std::uint64_t step, Console& console) {
  if (!keysAfterLook_) return;
  keysAfterLook_ = false;
  FeedKeys(step, console);
}

void Player::FeedKeys(std::uint64_t step, Console& console) {
  while (nextKey_ < log_.keys.size() && log_.keys[nextKey_].step == step) {
    const LoggedKey& logged = log_.keys[nextKey_++];
    if (logged.isBreak) {
      console.FeedBreak();
    } else if (!console.FeedKey(logged.key)) {
      Differs("a key found the queue full");
    }
  }
}

// The looks before the key's share the wait's length evenly, each ending at its share's end by
// the clock; the look in which the key came lasts what is left, the key going in at its end. So
// a wait whose key came in its first look (a browser's looks last a second) keeps its length too.
std::int64_t Player::LookOf(const WaitLength& wait, std::uint64_t step, int pace) {
  const std::size_t index = static_cast<std::size_t>(&wait - log_.waits.data());
  const std::int64_t now = clock_ != nullptr ? clock_->NowMicros() : 0;
  if (timedWait_ != index) {
    timedWait_ = index;
    waitStart_ = now;
    looksBegun_ = 0;
    lookTimeGiven_ = 0;
  }
  // The looks ended once this one has run: of the full ones, or all of them at the key's.
  const std::uint32_t ended = step < wait.step ? std::min(++looksBegun_, wait.looks) : wait.looks;
  const double share = wait.looks == 0 ? 1.0 : static_cast<double>(ended) / wait.looks;
  const auto target = static_cast<std::int64_t>(static_cast<double>(wait.millis) * 1000.0 * share);
  // The time the wait has taken so far, unpaced: by the clock, or what its looks were given.
  const std::int64_t spent = clock_ != nullptr ? (now - waitStart_) * std::max(pace, 1) : lookTimeGiven_;
  const std::int64_t look = std::clamp<std::int64_t>(target - spent, 0, kLongestLookMicros);
  lookTimeGiven_ += look;
  keysAfterLook_ = step == wait.step && look > 0 && pace != 0;
  return look;
}

bool Player::FeedSeed(std::uint64_t& seed) {
  seedAsked_ = true;
  if (!log_.seeded) return false;
  seed = log_.seed;
  return true;
}

bool Player::FeedRandom(int /*n*/, int& value) {
  if ((log_.flags & kRandomDraws) == 0 || nextDraw_ >= log_.draws.size()) return false;
  value = static_cast<int>(log_.draws[nextDraw_++]);
  return true;
}

std::int64_t Player::LookMicros(std::int64_t usual) { return lookMicros_ >= 0 ? lookMicros_ : usual; }

bool Player::AdmitKey(KeyPress key) {
  if (key == ExtendedKey(kScanAltQ) && stopCode_ < 0) stopCode_ = kQuitExit;
  return false;
}

bool Player::AdmitBreak() {
  if (stopCode_ < 0) stopCode_ = kBreakExit;
  return false;
}

int Player::Finish(const Console& console, int runExitCode) {
  if (end_ == PlaybackEnd::Mismatch) return kMismatchExit;
  if (end_ != PlaybackEnd::Running) return runExitCode;
  if (console.InsideStep()) {
    end_ = PlaybackEnd::Stopped;  // the host ended it: the window closed, a signal
    return runExitCode;
  }
  if (!seedAsked_) {
    end_ = PlaybackEnd::NotStarted;
    return runExitCode;
  }
  // The game ended by itself: so must its log have, with the same code and screen.
  end_ = PlaybackEnd::Finished;
  difference_.round = static_cast<int>(nextCheck_) + 1;
  difference_.tick = ticks_;
  if (!log_.finished) {
    difference_.what = "the game ended before the replay did";
  } else if (runExitCode != log_.exitCode) {
    difference_.what = "the game ended with another exit code";
  } else if (nextKey_ != log_.keys.size()) {
    difference_.what = "the game ended before its last keys";
  } else if (nextCheck_ + 1 != log_.checks.size() || ScreenChecksum(screen_) != log_.checks.back().checksum) {
    difference_.what = "the screen at the end";
  } else {
    return runExitCode;
  }
  end_ = PlaybackEnd::Mismatch;
  return kMismatchExit;
}

std::string PlaybackVerdict(const Player& player) {
  const Difference& d = player.FirstDifference();
  switch (player.End()) {
    case PlaybackEnd::Mismatch:
      return "the replay differs from the game at round " + std::to_string(d.round) + ", tick " +
             std::to_string(d.tick) + ": " + d.what;
    case PlaybackEnd::CutShort:
      return "the replay ends after round " + std::to_string(player.RoundsChecked()) +
             ", where its recording was cut off";
    case PlaybackEnd::Stopped:
      return "the replay was stopped";
    case PlaybackEnd::Finished:
      return "the replay played to its end, every round as recorded";
    case PlaybackEnd::Running:
    case PlaybackEnd::NotStarted:
      break;
  }
  return {};
}

}  // namespace zb::replay
