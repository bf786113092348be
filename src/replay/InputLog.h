// The input log in memory: the seed, every key that entered the console's queue with the step at
// which it entered, a checksum of the screen at every round's end, and how the run ended. A run
// is a function of it: played back, the same log gives the same frames on every host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/KeyCodes.h"

namespace zb {
class Surface;
}

namespace zb::replay {

// One key (or a Ctrl-Break) that entered the queue, and the step at which it did.
struct LoggedKey {
  std::uint64_t step = 0;
  KeyPress key{};
  bool isBreak = false;
  bool operator==(const LoggedKey&) const = default;
};

// The screen at the start of a step: a round's end (the first look of the wait that follows a
// tick, with the round's panel drawn) or the program's end.
struct ScreenCheck {
  std::uint64_t step = 0;
  std::uint32_t tick = 0;      // ticks (pauses) played before it
  std::uint32_t checksum = 0;  // ScreenChecksum
  bool operator==(const ScreenCheck&) const = default;
};

// How long a wait for a key lasted (the title, a panel): from its first look, at step
// `firstLook`, to the key that ended it, entered at `step`, over `looks` looks that ran their
// course (the look in which the key came is not one; 0 when the key came in the first look).
// Playback ends each of these looks at its share of `millis` from the wait's start, and the
// key's own look when the whole has passed, so a replay at its pace waits as long as the run
// did, whatever the recording host's looks took.
struct WaitLength {
  std::uint64_t firstLook = 0;
  std::uint64_t step = 0;
  std::uint32_t millis = 0;
  std::uint32_t looks = 0;
  bool operator==(const WaitLength&) const = default;
};

// What the computer played when the log was made, for the record: playback only replays its keys.
enum LogFlag : std::uint32_t {
  kComputerRed = 1u << 0,
  kComputerGreen = 1u << 1,
  kRandomDraws = 1u << 2,  // the log holds every random number drawn (a host that scripts them)
};

struct InputLog {
  std::string gameVersion;     // the version of the game that made it
  std::uint32_t flags = 0;     // LogFlag bits
  bool seeded = false;         // the run seeded its random numbers (it got past start-up)
  std::uint64_t seed = 0;
  std::vector<LoggedKey> keys;  // in the order they entered, steps never decreasing
  std::vector<ScreenCheck> checks;  // round ends in order, then the program's end when finished
  std::vector<WaitLength> waits;    // in step order; with no clock given to the recorder, none
  // With kRandomDraws: every RandomBelow's result, in order. Playback gives them instead of the
  // host's generator, so a run whose numbers were scripted replays on any host.
  std::vector<std::uint32_t> draws;
  // The end. Finished: the run ended with `exitCode`, and playback ends at the start of step
  // `endStep` if the game has not ended by itself before it (when the run was ended from outside,
  // inside that step). Not finished: the log was saved at a round's end and stops at `endStep`.
  bool finished = false;
  std::uint64_t endStep = 0;
  int exitCode = 0;
  bool operator==(const InputLog&) const = default;
};

// FNV-1a (32 bits) over the 640 x 480 colour indices, then the 16 palette entries and the 64 DAC
// registers (r, g, b): everything that decides what the screen shows.
std::uint32_t ScreenChecksum(const Surface& surface);

}  // namespace zb::replay
