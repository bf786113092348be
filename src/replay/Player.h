// The player: plays an input log back through the console. As the console's feed it pushes each
// logged key at the step it entered at, gives the logged seed, and checks the screen at every
// round's end against the log; as its gate it keeps the host's own keys out, except that Alt+Q
// and Ctrl-Break end the playback. The computer never plays again: its keys are in the log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/InputHooks.h"
#include "replay/InputLog.h"

namespace zb {
class Host;
}

namespace zb::replay {

enum class PlaybackEnd {
  Running,
  Finished,  // the run ended where and as the log says
  CutShort,  // the log stops at a round's end (its run was cut off): played to there
  Mismatch,  // the run went otherwise than the log says (see Difference)
  Stopped,   // Alt+Q or Ctrl-Break from the real keyboard, or the window closed
  NotStarted,  // the game ended in its start-up, before it took its seed (no window): nothing played
};

// Where playback first went otherwise than the log.
struct Difference {
  int round = 0;            // the round whose end differed, from 1; rounds + 1 at the program's end
  std::uint32_t tick = 0;   // ticks played when it was found
  std::string what;         // what differed, in a few words
};

class Player final : public KeyFeed, public KeyGate {
 public:
  // Exit code of a playback that differs from its log.
  static constexpr int kMismatchExit = 3;

  // Plays `log` (which must outlive the player), checking the screen `screen`.
  Player(const InputLog& log, const Surface& screen);

  // Becomes `console`'s feed and gate.
  void Attach(Console& console);

  // Times the looks of the recorded waits by `clock`'s NowMicros (the host's): each look ends
  // where its share of its wait's length does, counted from the wait's first look, so that a look
  // that ends early or late is made up by the next and the wait lasts as long as it did. Without
  // a clock each look is taken to last what it was given.
  void UseClock(Host& clock) { clock_ = &clock; }

  // After RunGame returned `runExitCode` on `console`: checks the program's end against the log
  // and gives the exit code the program ends with: the run's own, or kMismatchExit. A game that
  // could not start (its window did not open) ends with its own code, as it does without a log.
  int Finish(const Console& console, int runExitCode);

  PlaybackEnd End() const { return end_; }
  const Difference& FirstDifference() const { return difference_; }
  // Round ends checked so far, and ticks played.
  int RoundsChecked() const { return roundsChecked_; }
  std::uint32_t Ticks() const { return ticks_; }

  // KeyFeed
  void FeedStep(std::uint64_t step, StepKind kind, Console& console) override;
  bool FeedSeed(std::uint64_t& seed) override;
  bool FeedRandom(int n, int& value) override;
  std::int64_t LookMicros(std::int64_t usual) override;
  void FeedAfterLook(std::uint64_t step, Console& console) override;
  // KeyGate: the host's keys never steer; Alt+Q and Ctrl-Break end the playback at the next step.
  bool AdmitKey(KeyPress key) override;
  bool AdmitBreak() override;

 private:
  [[noreturn]] void Differs(const std::string& what);
  void FeedKeys(std::uint64_t step, Console& console);
  // The look at `step` of the recorded wait `wait`, at the console's pace `pace`: how long it
  // lasts (unpaced, as LookMicros gives it), and whether its keys wait for its end.
  std::int64_t LookOf(const WaitLength& wait, std::uint64_t step, int pace);

  const InputLog& log_;
  const Surface& screen_;
  std::size_t nextKey_ = 0;
  std::size_t nextCheck_ = 0;
  std::size_t nextDraw_ = 0;
  std::size_t nextWait_ = 0;
  std::int64_t lookMicros_ = -1;  // this step's look, from the log; -1: the usual
  bool keysAfterLook_ = false;    // this step's keys go in at the end of its look
  // The recorded wait whose looks are under way (an index into log_.waits, or none): when its
  // first look began, how many of its looks have begun, and the time given to them (unpaced).
  std::size_t timedWait_ = SIZE_MAX;
  std::int64_t waitStart_ = 0;
  std::uint32_t looksBegun_ = 0;
  std::int64_t lookTimeGiven_ = 0;
  Host* clock_ = nullptr;
  std::uint32_t ticks_ = 0;
  bool tickSinceWait_ = false;
  bool seedAsked_ = false;  // the game got past its start-up
  int roundsChecked_ = 0;
  int stopCode_ = -1;  // >= 0: the real keyboard asked to end with this code
  PlaybackEnd end_ = PlaybackEnd::Running;
  Difference difference_;
};

// The sentence that says how `player`'s playback ended, once Finish has run: where it first went
// otherwise than its log, where the log's recording was cut off, that it was stopped, or that it
// played to its end. The desktop prints the first two on standard error, the page shows each.
std::string PlaybackVerdict(const Player& player);

}  // namespace zb::replay
