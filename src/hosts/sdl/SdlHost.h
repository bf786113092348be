// The SDL2 desktop host: the game in a window on the desktop.
// Supports:
//  - the window (see SdlVideo.h): integer scaling, 4:3 with bars, Alt+Enter / F11 fullscreen,
//    the frame shown only when it changed, never waiting for the display's refresh;
//  - the keyboard (see SdlKeys.h) as a DOS PC with a US keyboard gives it, every press queued in
//    the order the desktop delivered it, nothing held after the window loses the focus;
//  - game controllers (see SdlControllers.h), plugged in and out at any time: the first steers
//    Red, the second Green, each giving the keys its player's keyboard keys would;
//  - Ctrl-Break from the window (Ctrl+Pause) and from the terminal (SIGINT): exit code 255 at the
//    game's next key read; closing the window or SIGTERM: a clean end with exit code 0;
//  - the Pause key (without Ctrl) as the PC's: the game, its clock, the speaker and the input
//    sources stop where they are until the next key press, which only resumes and never reaches
//    the game; the window stays live meanwhile (fullscreen, closing, Ctrl-Break, signals);
//  - pauses exact to a fraction of a millisecond by the monotonic clock: one sleep that has
//    learnt how late this machine's pauses are ready, input collected at its end (a long sleep
//    stays live);
//  - the speaker (see SdlAudio.h) as a square wave, each tone as long as the game had it on;
//    silence when there is no audio device, or when asked for (--mute);
//  - input sources beside the keyboard (the computer rider), called at every pause and every
//    wait for a key;
//  - the window's icon drawn from a saved screen image once the game has captured it (the
//    resting money bag of the title screen), transparent where the image shows the background;
//  - the window's caption saying who steers each rider with which keys (see WindowCaption.h),
//    with parts that other features add;
//  - leaving graphics mode closes the window; the text screen is the terminal, cleared only when
//    standard output is one.
//  - on Windows (see MsWindows.h): the timer at 1 ms while the host lives, and the text screen is
//    the console the game was started from, cleared only when standard output is one.
// This header keeps SDL to itself, so the program's entry does not see it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Host.h"
#include "hosts/common/PcKeyboard.h"
#include "riders/Riders.h"

union SDL_Event;

namespace zb {

// The exit code when the window's display went away (its X server ended) during the game.
constexpr int kDisplayLostExit = 7;

class SdlHost : public Host {
 public:
  // Installs the signal handlers; SDL itself starts when the screen opens.
  SdlHost();
  // Speaker off, window closed, SDL shut down, the signal handlers as they were: on every path.
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  bool OpenScreen() override;
  void CloseScreen() override;
  void Poll() override;
  std::int64_t NowMicros() override;
  void SleepUntil(std::int64_t deadline) override;
  void WaitForInput(std::int64_t maxMicros) override;
  void SetTone(int hz) override;
  void ClearTextScreen() override;
  std::uint64_t TimeOfDaySeed() override;

  // The window's icon: the saved image in `image` (as GetImage writes it), drawn in the colours
  // the screen shows at the first frame shown after it holds one. `image` must outlive the host.
  void UseIconFrom(const std::vector<std::uint8_t>& image);
  bool IconSet() const;

  // The window's caption (see WindowCaption.h), shown at once when the window is open.
  // Who steers `rider` in place of its keys, "computer" say; a part of the caption
  // in a slot of its own (empty text takes it away).
  void SetCaptionRider(RiderId rider, const std::string& who);
  // This machine steers `rider` alone, with either key set (network play).
  void SetCaptionOwnRider(RiderId rider);
  void SetCaptionPart(const std::string& slot, const std::string& text);
  std::string CaptionText() const;

  // No sound at all (--mute): the audio device is never opened. Before the screen opens.
  void Mute();

  // True while the Pause key holds the game (for tests: only the host's own code runs then).
  bool Paused() const;
  // The Pause key does nothing (network play: the other machine cannot wait on this one's
  // window).
  void IgnorePauseKey() { pauseIgnored_ = true; }

  // For tests and probes.
  bool ScreenOpen() const;
  bool Fullscreen() const;
  std::uint32_t WindowId() const;  // SDL's id of the window, 0 when none is open
  // Asks the window to show the current frame at once (it still does nothing when unchanged).
  void ShowFrame();

 private:
  struct Parts;
  void HandleEvent(const ::SDL_Event& event);
  void HandleEvents(bool waitFirst, int waitMillis);
  void CheckSignals();
  void HoldWhilePaused();
  void ResumeOnPress(const ::SDL_Event& event, KeyAction action);
  void EndPause();
  void SetIconWhenCaptured();
  void LearnReadyLateness(std::int64_t late);

  std::unique_ptr<Parts> parts_;
  bool pauseIgnored_ = false;
};

}  // namespace zb
