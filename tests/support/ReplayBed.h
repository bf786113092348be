// Recording a run on the headless host and playing its log back on fresh ones, with every tick's
// frame kept as a checksum, so that two runs can be compared frame by frame.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Surface.h"
#include "players/ComputerPlayers.h"
#include "players/PanelDismisser.h"
#include "replay/InputLog.h"
#include "replay/Player.h"
#include "replay/Recorder.h"
#include "support/Scenario.h"

namespace zb::test {

// The screen at the start of every tick's pause: what the tick before it drew.
struct FrameSums final : StepObserver {
  explicit FrameSums(const Surface& s) : screen(s) {}
  void OnStep(std::uint64_t, StepKind kind) override {
    if (kind == StepKind::Pause) sums.push_back(replay::ScreenChecksum(screen));
  }
  const Surface& screen;
  std::vector<std::uint32_t> sums;
};

struct Recorded {
  replay::InputLog log;
  std::vector<std::uint32_t> frames;
  int exitCode = -1;
};

// Records one run: `script` sets up the host (keys, computer riders, a seed) before it starts.
inline Recorded Record(const std::function<void(Scenario&)>& script, bool recordDraws = false) {
  Recorded out;
  Scenario s;
  s.host.RandomFallback(std::nullopt);
  script(s);
  replay::Recorder recorder(out.log, s.screen(), recordDraws);
  recorder.UseClock(s.host);
  FrameSums frames(s.screen());
  s.machine.console.AddObserver(recorder);
  s.machine.console.AddObserver(frames);
  s.Run();
  recorder.Finish(s.machine.console, s.exitCode);
  out.frames = frames.sums;
  out.exitCode = s.exitCode;
  return out;
}

// A match the computer plays on both riders, its waits ended after two seconds, from `seed`.
inline std::function<void(Scenario&)> Demonstration(std::uint64_t seed) {
  struct Parts {
    players::ComputerPlayers computer{true, true, 0};
    players::PanelDismisser dismisser;
  };
  auto parts = std::make_shared<Parts>();
  return [parts, seed](Scenario& s) {
    parts->computer.Reseed(seed);
    s.host.SetTimeOfDaySeed(seed);
    s.host.AddInputSource(parts->computer);
    s.host.AddInputSource(parts->dismisser);
  };
}

struct PlayedBack {
  std::vector<std::uint32_t> frames;
  int exitCode = -1;
  replay::PlaybackEnd end = replay::PlaybackEnd::Running;
  replay::Difference difference;
  int roundsChecked = 0;
  std::string verdict;  // the sentence a program says of the playback's end
};

// Plays `log` back on a fresh headless host whose own clock seed differs from the log's; `script`
// may add host keys (which must not steer) or a pace.
inline PlayedBack PlayBack(const replay::InputLog& log, const std::function<void(Scenario&)>& script = {}) {
  PlayedBack out;
  Scenario s;
  s.host.RandomFallback(std::nullopt);
  s.host.SetTimeOfDaySeed(log.seed + 12345);
  replay::Player player(log, s.screen());
  player.Attach(s.machine.console);
  player.UseClock(s.host);
  FrameSums frames(s.screen());
  s.machine.console.AddObserver(frames);
  if (script) script(s);
  s.Run();
  out.exitCode = player.Finish(s.machine.console, s.exitCode);
  out.frames = frames.sums;
  out.end = player.End();
  out.difference = player.FirstDifference();
  out.roundsChecked = player.RoundsChecked();
  out.verdict = replay::PlaybackVerdict(player);
  return out;
}

}  // namespace zb::test
