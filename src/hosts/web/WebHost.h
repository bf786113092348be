// The browser host: the game in a web page, built with emscripten. The page's side (canvas,
// keyboard, speaker, the line under the canvas) lives in page/; this host reaches it through a
// handful of calls, and the game's blocking waits yield to the browser through Asyncify.
// Supports:
//  - the canvas (see WebFrame.h): colours through the palette and DAC, only the changed rectangle
//    converted and drawn, shown at every pause and every wait for a key;
//  - the keyboard by physical key (KeyboardEvent.code), through the PC key table that the desktop
//    host shares, every press queued in the order the page received it; Ctrl+Pause is
//    Ctrl-Break; losing the focus releases every held modifier;
//  - the Pause key (without Ctrl) as on the desktop: the game's clock, its ticks and the speaker
//    stop until the next key press, which only resumes and never reaches the game; the page's
//    dialogs (How to play, End's question) hold the game alike while open, and the keys and
//    touches that close them are theirs;
//  - game controllers through the Gamepad API (see WebGamepads.h), read at the end of every
//    pause and in the waits for a key, their presses queued behind the keys read with them;
//    what a controller holds as a run starts gives nothing in it;
//  - the touch screen and the page's on-screen controls (see WebTouch.h), read with the
//    controllers, their presses queued behind the controllers';
//  - pauses that sleep in the browser's timers, then yield briefly until the exact moment;
//    the waits for a key sleep until a key arrives (waking once a second otherwise, not at the
//    console's shorter bound: see WaitForInput in WebHost.cpp), or a controller changes, and
//    keep to that bound when input sources (the computer's players) may have a key to press;
//  - the speaker as a WebAudio square wave, each tone switched on and off at the audio moments
//    that match the game's clock, so a click lasts as long as the game had it on;
//  - the end of the program: the canvas stays as it was, the page says who won (or that the
//    match ended), with the exit code in small print, and offers "Play again", which starts a
//    fresh run in the same page;
//  - options from the page's address, read once (see WebOptions).
// Not supported: a text screen (text mode leaves the last frame on the canvas).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "hosts/common/HostCore.h"
#include "hosts/web/WebFrame.h"
#include "hosts/web/WebGamepads.h"
#include "hosts/web/WebTouch.h"
#include "platform/Host.h"

namespace zb {

// What the page's address asks for, read once when the host starts (page.js parses it).
struct WebOptions {
  // `?seed=N`: the random numbers of every run start from this seed instead of the time of day,
  // so a run can be played again exactly (tests use it).
  std::optional<std::uint64_t> seed;
  // `?computer=red|green|both`: the riders the computer plays (see players/ComputerPlayers.h).
  bool computerRed = false;
  bool computerGreen = false;
};

// Reads the options from the page.
WebOptions ReadWebOptions();

// How a run ended, for the page's line: who won the match, if anyone did.
struct RunResult {
  int code = 0;
  bool redWins = false;
  bool greenWins = false;
};

class WebHost : public Host {
 public:
  explicit WebHost(const WebOptions& options);

  // A run starts: the page forgets the last run's end and keys; the host is ready for OpenScreen.
  void BeginRun();
  // The run ended as `result` says: speaker off, the last frame shown, the page says so; returns
  // when the player asks to play again, or has chosen a replay that `OnReplayChosen`'s call took.
  void EndRun(const RunResult& result);
  // A replay file the player chose on the page (its picker, or a file dropped on it) is handed,
  // as its bytes, to `take` at the next collection of input or at the end's wait. When `take`
  // keeps it (returns true), a run under way ends as a closed window would (exit code 0), so
  // that the next run can play it.
  void OnReplayChosen(std::function<bool(std::vector<std::uint8_t>)> take) { takeReplay_ = std::move(take); }

  bool OpenScreen() override;
  void CloseScreen() override;
  void Poll() override;
  std::int64_t NowMicros() override;
  void SleepUntil(std::int64_t deadline) override;
  void WaitForInput(std::int64_t maxMicros) override;
  void SetTone(int hz) override;
  void ClearTextScreen() override {}
  std::uint64_t TimeOfDaySeed() override;

 private:
  // Takes the keys that the page has collected into the console's queue. The one place where
  // input reaches the game; every pause and every wait comes through here. The controllers are
  // read too when `withGamepads` (the pauses' ends and the waits), not in the polls within a tick.
  void CollectInput(bool withGamepads = false);
  // Tells the page how many keys the input sources pushed since the queue held `before`.
  void NoteSourceKeys(int before);
  // Reads the page's controllers once, and brings the line under the canvas up to date.
  const WebGamepads::Keys& ReadGamepads();
  void ShowFrame();
  // Hands a chosen replay file to takeReplay_; true when it kept it.
  bool TakeChosenReplay();
  // Holds the game from a Pause key press until the next key (see the host's notes above).
  void HoldWhilePaused();
  // Holds the game as the Pause key does while a dialog of the page is open (How to play, End's
  // question), until it closes; the page keeps every key and touch from the game meanwhile.
  void HoldForDialogs();
  // The page's clock (performance.now), which its sleeps and the speaker go by; the game's clock
  // is this less the time spent paused.
  static std::int64_t PageMicros();

  WebOptions options_;
  std::function<bool(std::vector<std::uint8_t>)> takeReplay_;
  WebFrame frame_;
  WebGamepads gamepads_;
  WebTouch touch_;
  bool screenOpen_ = false;
  std::int64_t lastShown_ = 0;
  int lastHz_ = 0;
  PausedClock clock_;  // the game's clock: the page's, less the time spent paused
};

}  // namespace zb
