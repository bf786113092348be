// Measures the computer rider over many rounds on the headless host at full speed, from fixed
// seeds, and prints the table in docs/FIGURES.md: computer against computer (round lengths, how rounds
// end), against a rider that only goes straight and against one that turns at random but never
// into white, and the time the computer takes to decide a tick.
//
//   zb_player_rounds [--rounds N] [--jobs J] [--seed S] [--cap TICKS]
//   zb_player_rounds [--seed S] --show MATCHUP ROUND FILE.png    (one round, its last screen)
//
// Each match-up plays N rounds (default 4000); rounds are shared out over J worker processes
// (default: the CPUs, at most 6). Against the simple riders the computer plays Red in the even
// rounds and Green in the odd ones. A round that reaches the cap (default 200000 ticks) ends
// there undecided. The referee reads the game state to tell how a round ended; the riders see
// only the screen.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "draw/Draw.h"
#include "game/Game.h"
#include "hosts/headless/HeadlessHost.h"
#include "platform/Console.h"
#include "platform/Machine.h"
#include "platform/Platform.h"
#include "players/ComputerPlayers.h"
#include "players/RiderTracker.h"
#include "png/PngWriter.h"
#include "sim/GameState.h"

namespace zb {
namespace {


enum class Matchup : std::uint8_t { SelfPlay, Straight, Random };
constexpr Matchup kMatchups[] = {Matchup::SelfPlay, Matchup::Straight, Matchup::Random};
const char* MatchupName(Matchup m) {
  switch (m) {
    case Matchup::SelfPlay: return "computer against computer";
    case Matchup::Straight: return "computer against a straight-only rider";
    case Matchup::Random: return "computer against a random turner";
  }
  return "";
}

// A rider that turns now and then at random, to either side, but not when the pixel it would
// read after the turn is white; otherwise it goes straight on, whatever lies ahead.
class RandomTurner final : public InputSource {
 public:
  static constexpr int kTurnOneIn = 16;
  RandomTurner(RiderId side, std::uint32_t seed) : tracker_(side), random_(seed) {}
  void Reseed(std::uint32_t seed) { random_.seed(seed); }
  void AtPause(const Surface& screen, Console& keys, std::int64_t) override {
    const players::Sight sight(screen);
    if (players::LooksLikeFreshRound(sight)) {
      tracker_.StartRound(sight);
      asked_ = Heading::Up;
    } else {
      tracker_.FollowTick(sight, asked_);
    }
    if (!tracker_.Known() || random_() % kTurnOneIn != 0) return;
    const Heading heading = tracker_.Heading();
    const Heading turn = random_() % 2 == 0 ? players::TurnA(heading) : players::TurnB(heading);
    const players::Cell ahead = players::Move(tracker_.Head(), turn, 2);
    if (sight.At(ahead) == players::kWhite) return;
    if (keys.PushKey(KeyFor(tracker_.Rider(), turn))) asked_ = turn;
  }
  void AtWait(const Surface&, Console&, std::int64_t) override {}

 private:
  players::RiderTracker tracker_;
  std::mt19937 random_;
  Heading asked_ = Heading::Up;
};

std::int64_t CpuNanos() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// The time the computer's players take at each pause, in a histogram of whole microseconds.
struct Timing {
  static constexpr std::size_t kBuckets = 2001;
  std::vector<std::int64_t> histogram = std::vector<std::int64_t>(kBuckets, 0);
  std::int64_t maxNanos = 0, totalNanos = 0;
  void Add(std::int64_t nanos) {
    ++histogram[std::min<std::size_t>(static_cast<std::size_t>(nanos / 1000), kBuckets - 1)];
    maxNanos = std::max(maxNanos, nanos);
    totalNanos += nanos;
  }
};

class Timed final : public InputSource {
 public:
  Timed(InputSource& inner, Timing& timing) : inner_(inner), timing_(timing) {}
  // Timed by the thread's own CPU clock, so that other programs on a busy machine do not count.
  void AtPause(const Surface& screen, Console& keys, std::int64_t now) override {
    const std::int64_t t0 = CpuNanos();
    inner_.AtPause(screen, keys, now);
    timing_.Add(CpuNanos() - t0);
  }
  void AtWait(const Surface& screen, Console& keys, std::int64_t now) override { inner_.AtWait(screen, keys, now); }

 private:
  InputSource& inner_;
  Timing& timing_;
};

// One round's result, as a worker sends it to the parent; ticks < 0 ends a worker's rounds.
struct RoundRecord {
  std::int32_t ticks;
  std::int32_t index;
  std::uint8_t matchup;
  std::uint8_t computerSide;  // 0 Red, 1 Green, 2 both
  std::uint8_t redCrashed, greenCrashed, redBag, greenBag, capped;
};

struct Options {
  int rounds = 4000;
  int jobs = 6;
  std::uint64_t seed = 20261222;
  int cap = 200000;
};

void WriteAll(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = write(fd, p, size);
    if (n <= 0) std::_Exit(3);
    p += n;
    size -= static_cast<std::size_t>(n);
  }
}

bool ReadAll(int fd, void* data, std::size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = read(fd, p, size);
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// One worker's table for a match-up: a machine with the title's bag pictures taken, and the
// players, kept from round to round as they would be in a match.
struct Table {
  Table(Matchup matchup, bool computerRed, std::uint32_t seed)
      : computer(matchup == Matchup::SelfPlay || computerRed, matchup == Matchup::SelfPlay || !computerRed),
        timed(computer, timing),
        turner(computerRed ? RiderId::Green : RiderId::Red, seed) {
    host.AddInputSource(timed);
    if (matchup == Matchup::Random) host.AddInputSource(turner);
    StartGraphics();
    ShowTitleScreen(state.BagRestImage, state.BagHopImage);
    SetBkColor(0);
  }
  HeadlessHost host;
  Machine machine{host};
  GameState state{};
  Timing timing;
  players::ComputerPlayers computer;
  Timed timed;
  RandomTurner turner;
};

std::uint64_t RoundSeed(const Options& options, Matchup matchup, int i) {
  return options.seed * 1000003 + static_cast<std::uint64_t>(i) * 7919 + static_cast<std::uint64_t>(matchup);
}

// Plays round `i` on `table`. A round depends only on its seed: the bag's random numbers and the
// cash clock start afresh. With a `picture` path it also writes the last screen there and prints
// the riders' last moves as the referee and as the computer saw them.
RoundRecord PlayRound(const Options& options, Matchup matchup, int i, Table& table, const char* picture) {
  GameState& state = table.state;
  table.host.SeedRandom(RoundSeed(options, matchup, i));
  table.turner.Reseed(static_cast<std::uint32_t>(RoundSeed(options, matchup, i) >> 7));
  table.computer.Reseed(RoundSeed(options, matchup, i) * 31);
  state.TickCount = 0;
  SetUpRound(state);
  int ticks = 0;
  bool capped = false;
  constexpr std::size_t kTrail = 40;
  std::vector<std::string> last;
  for (;;) {
    state.Red.Cash = state.Green.Cash = 0;  // no match is won here: only the round counts
    PlayTick(state);
    ++ticks;
    if (picture != nullptr) {
      char line[160];
      std::snprintf(line, sizeof line, "tick %6d  Red (%d, %d) heading %d  Green (%d, %d) heading %d  bag %d at (%d, %d)",
                    ticks, state.Red.X, state.Red.Y, static_cast<int>(state.Red.Heading), state.Green.X,
                    state.Green.Y, static_cast<int>(state.Green.Heading), static_cast<int>(state.Bag.Phase),
                    state.Bag.X, state.Bag.Y);
      std::string text = line;
      for (RiderId side : {RiderId::Red, RiderId::Green}) {
        const players::ComputerRider* brain = table.computer.Brain(side);
        if (brain == nullptr) continue;
        std::snprintf(line, sizeof line, " | %s sees %s(%d, %d) %d%s%s", side == RiderId::Red ? "R" : "G",
                      brain->Own().Known() ? "" : "lost ", players::ScreenX(brain->Own().Head()),
                      players::ScreenY(brain->Own().Head()), static_cast<int>(brain->Own().Heading()),
                      brain->Waiting() ? " waiting" : "",
                      brain->ChasingBag() ? " bag" : (brain->CuttingOff() ? " cut" : ""));
        text += line;
        for (const auto& w : brain->LastWeighed()) {
          if (w.tier < 0) continue;
          std::snprintf(line, sizeof line, " %c:t%d r%d s%ld", "UDLR"[static_cast<int>(w.dir)], w.tier, w.room, w.score);
          text += line;
        }
      }
      last.push_back(text);
      if (last.size() > kTrail) last.erase(last.begin());
    }
    if (RoundIsOver(state)) break;
    if (ticks >= options.cap) {
      capped = true;
      break;
    }
  }
  if (picture != nullptr) {
    for (const std::string& line : last) std::printf("%s\n", line.c_str());
    std::printf("Red crashed %d bag %d, Green crashed %d bag %d\n", state.Red.Crashed, state.Red.GotBag,
                state.Green.Crashed, state.Green.GotBag);
    // The pixels around each head, one hexadecimal digit per colour index, the head as '*'.
    const Surface& screen = table.machine.surface;
    for (const Rider* rider : {&state.Red, &state.Green}) {
      std::printf("around (%d, %d):\n", rider->X, rider->Y);
      for (int y = rider->Y - 8; y <= rider->Y + 8; ++y) {
        for (int x = rider->X - 16; x <= rider->X + 16; ++x) {
          std::putchar(x == rider->X && y == rider->Y ? '*' : "0123456789abcdef"[screen.GetPixel(x, y)]);
        }
        std::putchar('\n');
      }
    }
    if (!WritePng(screen, picture)) std::fprintf(stderr, "cannot write %s\n", picture);
  }
  const bool computerRed = matchup == Matchup::SelfPlay || i % 2 == 0;
  return RoundRecord{ticks,
                     i,
                     static_cast<std::uint8_t>(matchup),
                     static_cast<std::uint8_t>(matchup == Matchup::SelfPlay ? 2 : (computerRed ? 0 : 1)),
                     state.Red.Crashed,
                     state.Green.Crashed,
                     state.Red.GotBag,
                     state.Green.GotBag,
                     capped};
}

// Plays the rounds of one match-up that fall to worker `worker` and sends each record to `fd`;
// gives the computer's decision times.
Timing PlayRounds(const Options& options, Matchup matchup, int worker, int fd) {
  // The computer plays Red in the even rounds, Green in the odd ones, each on a table of its own;
  // one machine is bound at a time, so the two tables take turns.
  Timing timing;
  for (int parity = 0; parity < 2; ++parity) {
    Table table(matchup, parity == 0, static_cast<std::uint32_t>(options.seed * 7 + 2 * worker + parity));
    for (int i = worker; i < options.rounds; i += options.jobs) {
      if (i % 2 != parity) continue;
      const RoundRecord record = PlayRound(options, matchup, i, table, nullptr);
      WriteAll(fd, &record, sizeof record);
    }
    for (std::size_t b = 0; b < timing.histogram.size(); ++b) timing.histogram[b] += table.timing.histogram[b];
    timing.maxNanos = std::max(timing.maxNanos, table.timing.maxNanos);
    timing.totalNanos += table.timing.totalNanos;
  }
  return timing;
}

double Percentile(const std::vector<std::int64_t>& histogram, double share) {
  std::int64_t total = 0;
  for (std::int64_t n : histogram) total += n;
  if (total == 0) return 0;
  const auto target = static_cast<std::int64_t>(share * static_cast<double>(total));
  std::int64_t seen = 0;
  for (std::size_t b = 0; b < histogram.size(); ++b) {
    seen += histogram[b];
    if (seen > target) return static_cast<double>(b) + 1;  // upper edge of the bucket
  }
  return static_cast<double>(histogram.size());
}

int TickPercentile(std::vector<int> ticks, double share) {
  if (ticks.empty()) return 0;
  std::sort(ticks.begin(), ticks.end());
  const auto i = static_cast<std::size_t>(share * static_cast<double>(ticks.size() - 1) + 0.5);
  return ticks[std::min(i, ticks.size() - 1)];
}

std::string Share(long part, long whole) {
  if (whole == 0) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f%%", 100.0 * static_cast<double>(part) / static_cast<double>(whole));
  return text;
}

}  // namespace
}  // namespace zb

int main(int argc, char** argv) {
  using namespace zb;
  Options options;
  const long cpus = sysconf(_SC_NPROCESSORS_ONLN);
  options.jobs = static_cast<int>(std::clamp<long>(cpus, 1, 6));
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> long {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "zb_player_rounds: %s needs a value\n", arg.c_str());
        std::exit(2);
      }
      return std::strtol(argv[++i], nullptr, 10);
    };
    if (arg == "--rounds") {
      options.rounds = static_cast<int>(std::max(1L, value()));
    } else if (arg == "--jobs") {
      options.jobs = static_cast<int>(std::clamp(value(), 1L, 64L));
    } else if (arg == "--seed") {
      options.seed = static_cast<std::uint64_t>(value());
    } else if (arg == "--cap") {
      options.cap = static_cast<int>(std::max(1L, value()));
    } else if (arg == "--show") {
      // --show MATCHUP ROUND FILE: plays that one round (match-up 0 computer against computer,
      // 1 against the straight rider, 2 against the random turner) and writes its last screen.
      const long m = value();
      const long round = value();
      if (i + 1 >= argc || m < 0 || m > 2) {
        std::fprintf(stderr, "zb_player_rounds: --show MATCHUP(0-2) ROUND FILE\n");
        return 2;
      }
      Table table(kMatchups[m], round % 2 == 0, static_cast<std::uint32_t>(options.seed * 7 + round));
      const RoundRecord r = PlayRound(options, kMatchups[m], static_cast<int>(round), table, argv[++i]);
      std::printf("%d ticks\n", r.ticks);
      return 0;
    } else {
      std::fprintf(stderr, "zb_player_rounds: unknown argument '%s'\n", arg.c_str());
      return 2;
    }
  }

  std::vector<RoundRecord> records;
  Timing single, both;
  for (Matchup matchup : kMatchups) {
    std::vector<int> pipes;
    std::vector<pid_t> children;
    for (int worker = 0; worker < options.jobs; ++worker) {
      int fds[2];
      if (pipe(fds) != 0) return 3;
      const pid_t pid = fork();
      if (pid < 0) return 3;
      if (pid == 0) {
        close(fds[0]);
        const Timing timing = PlayRounds(options, matchup, worker, fds[1]);
        const RoundRecord end{-1, 0, 0, 0, 0, 0, 0, 0, 0};
        WriteAll(fds[1], &end, sizeof end);
        WriteAll(fds[1], timing.histogram.data(), timing.histogram.size() * sizeof(std::int64_t));
        WriteAll(fds[1], &timing.maxNanos, sizeof timing.maxNanos);
        WriteAll(fds[1], &timing.totalNanos, sizeof timing.totalNanos);
        close(fds[1]);
        std::_Exit(0);
      }
      close(fds[1]);
      pipes.push_back(fds[0]);
      children.push_back(pid);
    }
    Timing& timing = matchup == Matchup::SelfPlay ? both : single;
    for (int fd : pipes) {
      for (;;) {
        RoundRecord record{};
        if (!ReadAll(fd, &record, sizeof record)) return 4;
        if (record.ticks < 0) break;
        records.push_back(record);
      }
      std::vector<std::int64_t> histogram(timing.histogram.size());
      std::int64_t maxNanos = 0, totalNanos = 0;
      if (!ReadAll(fd, histogram.data(), histogram.size() * sizeof(std::int64_t)) ||
          !ReadAll(fd, &maxNanos, sizeof maxNanos) || !ReadAll(fd, &totalNanos, sizeof totalNanos)) {
        return 4;
      }
      for (std::size_t b = 0; b < histogram.size(); ++b) timing.histogram[b] += histogram[b];
      timing.maxNanos = std::max(timing.maxNanos, maxNanos);
      timing.totalNanos += totalNanos;
      close(fd);
    }
    for (pid_t pid : children) {
      int status = 0;
      waitpid(pid, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return 5;
    }
  }

  std::printf("%d rounds per match-up from seed %llu, cap %d ticks.\n\n", options.rounds,
              static_cast<unsigned long long>(options.seed), options.cap);
  std::printf("| Match-up | Rounds | Ended by the bag | Ended by a crash | Computer wins | Other wins | Both crashed | Undecided at the cap |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  for (Matchup matchup : kMatchups) {
    long rounds = 0, bag = 0, crash = 0, mine = 0, theirs = 0, bothCrashed = 0, capped = 0;
    long crashMine = 0;
    std::vector<int> lost;
    for (const RoundRecord& r : records) {
      if (r.matchup != static_cast<std::uint8_t>(matchup)) continue;
      ++rounds;
      if (r.capped) {
        ++capped;
        continue;
      }
      const bool anyBag = r.redBag || r.greenBag;
      const bool anyCrash = r.redCrashed || r.greenCrashed;
      if (anyBag && !anyCrash) ++bag;
      if (anyCrash) ++crash;
      if (r.computerSide == 2) continue;
      const bool computerRed = r.computerSide == 0;
      const bool cCrash = computerRed ? r.redCrashed : r.greenCrashed;
      const bool oCrash = computerRed ? r.greenCrashed : r.redCrashed;
      const bool cBag = computerRed ? r.redBag : r.greenBag;
      const bool oBag = computerRed ? r.greenBag : r.redBag;
      if (cCrash && oCrash) {
        ++bothCrashed;
      } else if ((oCrash && !cCrash) || (cBag && !oBag && !cCrash)) {
        ++mine;
        if (anyCrash) ++crashMine;
      } else {
        ++theirs;
        if (anyCrash) lost.push_back(r.index);
      }
    }
    std::sort(lost.begin(), lost.end());
    if (!lost.empty()) {
      std::string list;
      for (std::size_t k = 0; k < lost.size() && k < 12; ++k) list += " " + std::to_string(lost[k]);
      std::fprintf(stderr, "%s: the computer crashed first in round%s%s\n", MatchupName(matchup), list.c_str(),
                   lost.size() > 12 ? " ..." : "");
    }
    if (matchup == Matchup::SelfPlay) {
      std::printf("| %s | %ld | %s | %s | - | - | - | %s |\n", MatchupName(matchup), rounds,
                  Share(bag, rounds).c_str(), Share(crash, rounds).c_str(), Share(capped, rounds).c_str());
    } else {
      char ofCrashes[64];
      std::snprintf(ofCrashes, sizeof ofCrashes, "%.2f%%, %ld of %ld", crash ? 100.0 * static_cast<double>(crashMine) / static_cast<double>(crash) : 0.0,
                    crashMine, crash);
      std::printf("| %s | %ld | %s | %s | %s (of crash rounds: %s) | %s | %s | %s |\n", MatchupName(matchup),
                  rounds, Share(bag, rounds).c_str(), Share(crash, rounds).c_str(), Share(mine, rounds).c_str(),
                  ofCrashes, Share(theirs, rounds).c_str(), Share(bothCrashed, rounds).c_str(),
                  Share(capped, rounds).c_str());
    }
  }

  std::vector<int> all, crashed, bagged;
  long redBag = 0, greenBag = 0, redCrash = 0, greenCrash = 0;
  for (const RoundRecord& r : records) {
    if (r.matchup != static_cast<std::uint8_t>(Matchup::SelfPlay)) continue;
    all.push_back(r.ticks);
    if (r.redCrashed || r.greenCrashed) {
      crashed.push_back(r.ticks);
    } else if (r.redBag || r.greenBag) {
      bagged.push_back(r.ticks);
    }
    redBag += r.redBag;
    greenBag += r.greenBag;
    redCrash += r.redCrashed;
    greenCrash += r.greenCrashed;
  }
  std::vector<int> early;
  for (const RoundRecord& r : records) {
    if (r.matchup == static_cast<std::uint8_t>(Matchup::SelfPlay) && (r.redCrashed || r.greenCrashed) && r.ticks < 1000) {
      early.push_back(r.index);
    }
  }
  std::sort(early.begin(), early.end());
  if (!early.empty()) {
    std::string list;
    for (std::size_t k = 0; k < early.size() && k < 12; ++k) list += " " + std::to_string(early[k]);
    std::fprintf(stderr, "computer against computer: a crash before tick 1000 in round%s%s\n", list.c_str(),
                 early.size() > 12 ? " ..." : "");
  }
  std::printf("\nComputer against computer: round length in ticks (median, 10th percentile):\n\n");
  std::printf("| Rounds | Median | 10th percentile |\n|---|---|---|\n");
  std::printf("| all (%zu) | %d | %d |\n", all.size(), TickPercentile(all, 0.5), TickPercentile(all, 0.1));
  std::printf("| ended by the bag (%zu) | %d | %d |\n", bagged.size(), TickPercentile(bagged, 0.5), TickPercentile(bagged, 0.1));
  std::printf("| ended by a crash (%zu) | %d | %d |\n", crashed.size(), TickPercentile(crashed, 0.5), TickPercentile(crashed, 0.1));
  std::printf("\nBags taken: Red %ld, Green %ld; crashes: Red %ld, Green %ld.\n", redBag, greenBag, redCrash, greenCrash);

  std::printf("\nDecision time per tick (one rider: the simple match-ups; both riders: computer against computer):\n\n");
  std::printf("| Riders | Median | Mean | 99th percentile | Max |\n|---|---|---|---|---|\n");
  for (int k = 0; k < 2; ++k) {
    const Timing& t = k == 0 ? single : both;
    std::int64_t n = 0;
    for (std::int64_t c : t.histogram) n += c;
    std::printf("| %s | %.0f us | %.1f us | %.0f us | %.0f us |\n", k == 0 ? "one" : "both", Percentile(t.histogram, 0.5),
                n ? static_cast<double>(t.totalNanos) / 1000.0 / static_cast<double>(n) : 0.0,
                Percentile(t.histogram, 0.99), static_cast<double>(t.maxNanos) / 1000.0);
  }
  return 0;
}
