// The desktop host: SDL events to keys and window changes, signals to Ctrl-Break or a clean end,
// the pauses (one sleep, then a look at the display, on time) and the text screen.
#include "hosts/sdl/SdlHost.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <utility>

#include "hosts/common/HostCore.h"
#include "hosts/common/ImageIcon.h"
#include "platform/Console.h"
#include "hosts/sdl/SdlAudio.h"
#include "hosts/sdl/SdlControllers.h"
#include "hosts/sdl/SdlKeys.h"
#include "hosts/sdl/SdlVideo.h"
#include "hosts/sdl/SdlX11.h"
#include "hosts/sdl/MsWindows.h"
#include "hosts/sdl/WindowCaption.h"
#include "platform/Surface.h"

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#define ZB_POSIX 1
#endif
#if defined(__linux__)
#include <sys/syscall.h>
#endif

namespace zb {
namespace {

// The last stretch of a pause, at most this long, is one precise sleep that does not look at the
// display; a longer sleep waits in the event wait before it.
constexpr std::int64_t kQuietSleepMicros = 20000;
// The sleep of a pause ends at most this far before its deadline; it starts at the kernel's usual
// timer slack and learns how late this machine's pauses are ready.
constexpr std::int64_t kMaxAimEarlyMicros = 1000;
constexpr std::int64_t kFirstAimEarlyMicros = 50;
// The side of the window's icon, in pixels; the window system scales it where it needs another.
constexpr int kWindowIconSize = 64;
// The turn on the processor this thread asks for, in nanoseconds: see AskForShortTurns.
constexpr std::uint64_t kTurnNanos = 100000;
// A poll this soon after the last look at the display connection does not look again.
constexpr std::int64_t kPumpAgainMicros = 500;
// A look that finds no event waiting in the display connection leaves SDL's pump out (it reads
// the connection over and over, and that at every tick); SDL still pumps at least this often,
// for what it does besides reading events.
constexpr std::int64_t kFullPumpMicros = 100000;
// While paused the host wakes this often at least, for signals.
constexpr int kPausedWaitMillis = 100;
constexpr char kPauseCaptionSlot[] = "pause";
constexpr char kPauseCaption[] = "Paused: any key goes on";

// Set by the signal handlers, read by Poll: the handlers do nothing else.
std::atomic<bool> interruptSignalled{false};
std::atomic<bool> terminateSignalled{false};
static_assert(std::atomic<bool>::is_always_lock_free, "flags set from a signal handler");

extern "C" void OnInterruptSignal(int) { interruptSignalled.store(true); }
extern "C" void OnTerminateSignal(int) { terminateSignalled.store(true); }

// Asks the kernel for short turns on the processor for the calling thread, the game's: Linux
// (from 6.12) lets a thread with shorter turns take the processor as soon as it wakes, so a pause
// ends on time even when other programs keep every core busy (they would otherwise keep it for
// their whole turn, several milliseconds, at every wake-up). Policy and nice value stay as they
// are; a kernel that does not know the request ignores it.
void AskForShortTurns() {
#if defined(__linux__) && defined(SYS_sched_getattr) && defined(SYS_sched_setattr)
  struct SchedulingAttributes {  // the kernel's struct sched_attr, first version
    std::uint32_t size;
    std::uint32_t policy;
    std::uint64_t flags;
    std::int32_t nice;
    std::uint32_t priority;
    std::uint64_t runtime;
    std::uint64_t deadline;
    std::uint64_t period;
  };
  SchedulingAttributes attributes{};
  if (syscall(SYS_sched_getattr, 0, &attributes, sizeof attributes, 0) != 0) return;
  constexpr std::uint32_t kNormalPolicy = 0;  // SCHED_OTHER: only its turn is asked for
  if (attributes.policy != kNormalPolicy) return;
  attributes.size = sizeof attributes;
  attributes.flags = 0;
  attributes.runtime = kTurnNanos;
  syscall(SYS_sched_setattr, 0, &attributes, 0);
#endif
}

}  // namespace

struct SdlHost::Parts {
  SdlWindow window;
  SpeakerOutput speaker;
  SdlKeyboard keys;
  SdlControllers controllers;
  WindowCaption caption;
  std::int64_t lastShown = 0;
  std::int64_t lastPumped = 0;  // when the display connection was last found empty
  std::int64_t lastFullPump = 0;  // when SDL last pumped its events
  std::int64_t readyLateMicros = kFirstAimEarlyMicros;  // how late a pause is usually ready
  const std::vector<std::uint8_t>* iconImage = nullptr;  // where the icon's picture will be
  bool iconSet = false;
  bool muted = false;
  // The Pause key: asked for by a press being handled, then held. The game's clock is the
  // monotonic clock less the time spent paused, and stands still while paused.
  bool pauseAsked = false;
  PausedClock clock;
  int toneHz = 0;             // what the game has the speaker play
  FineSleeper sleeper;  // on Windows, the 1 ms timer while the host lives
#ifdef ZB_POSIX
  struct sigaction oldInterrupt {};
  struct sigaction oldTerminate {};
#endif
};

SdlHost::SdlHost() : parts_(std::make_unique<Parts>()) {
  // SDL would turn both signals into a quit event; here they must end the program differently.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  SDL_SetMainReady();
  interruptSignalled.store(false);
  terminateSignalled.store(false);
  AskForShortTurns();
#ifdef ZB_POSIX
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  action.sa_handler = OnInterruptSignal;
  sigaction(SIGINT, &action, &parts_->oldInterrupt);
  action.sa_handler = OnTerminateSignal;
  sigaction(SIGTERM, &action, &parts_->oldTerminate);
#else
  std::signal(SIGINT, OnInterruptSignal);
  std::signal(SIGTERM, OnTerminateSignal);
#endif
}

SdlHost::~SdlHost() {
  parts_->speaker.Close();
  parts_->controllers.Close();
  parts_->window.Close();
  if (!X11ConnectionLost()) SDL_Quit();  // SDL's video would wait on the broken connection
#ifdef ZB_POSIX
  sigaction(SIGINT, &parts_->oldInterrupt, nullptr);
  sigaction(SIGTERM, &parts_->oldTerminate, nullptr);
#else
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
#endif
}

bool SdlHost::OpenScreen() {
  if (parts_->window.IsOpen()) return true;
  parts_->window.SetTitle(parts_->caption.Text());
  if (!parts_->window.Open()) return false;
  parts_->iconSet = false;
  parts_->lastShown = NowMicros();
  ReceivePressReports();
  // Without a sound device the game plays on in silence.
  if (!parts_->muted && !parts_->speaker.IsOpen()) parts_->speaker.Open();
  // Without controller support the game is played from the keyboard.
  parts_->controllers.Open();
  return true;
}

void SdlHost::CloseScreen() {
  // The last tick drew after the last pause showed the screen: the window shows it before it goes,
  // as a monitor shows video memory until the mode changes.
  ShowFrame();
  parts_->controllers.Close();
  parts_->window.Close();
  parts_->keys.ReleaseAll();
}

bool SdlHost::ScreenOpen() const { return parts_->window.IsOpen(); }
bool SdlHost::Fullscreen() const { return parts_->window.Fullscreen(); }
std::uint32_t SdlHost::WindowId() const { return parts_->window.WindowId(); }

std::int64_t SdlHost::NowMicros() {
  return parts_->clock.Now(MonotonicMicros());
}

bool SdlHost::Paused() const { return parts_->clock.Paused(); }

void SdlHost::ShowFrame() {
  if (surface_ == nullptr || !parts_->window.IsOpen()) return;
  parts_->lastShown = NowMicros();
  parts_->window.Present(*surface_);
  if (!parts_->iconSet && parts_->iconImage != nullptr) SetIconWhenCaptured();
}

void SdlHost::Mute() { parts_->muted = true; }

void SdlHost::UseIconFrom(const std::vector<std::uint8_t>& image) { parts_->iconImage = &image; }
bool SdlHost::IconSet() const { return parts_->iconSet; }

void SdlHost::SetIconWhenCaptured() {
  if (parts_->iconImage->empty()) return;  // not captured yet
  SDL_Window* window = SDL_GetWindowFromID(parts_->window.WindowId());
  std::vector<std::uint8_t> pixels = IconFromImage(*surface_, *parts_->iconImage, kWindowIconSize);
  parts_->iconSet = true;  // one try: an image that gives no icon will not give one later
  if (window == nullptr || pixels.empty()) return;
  SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), kWindowIconSize, kWindowIconSize, 32,
                                                         kWindowIconSize * 4, SDL_PIXELFORMAT_RGBA32);
  if (icon == nullptr) return;
  SDL_SetWindowIcon(window, icon);  // SDL keeps a copy
  SDL_FreeSurface(icon);
}

void SdlHost::SetCaptionRider(RiderId rider, const std::string& who) {
  parts_->caption.SetRider(rider, who);
  parts_->window.SetTitle(parts_->caption.Text());
}

void SdlHost::SetCaptionOwnRider(RiderId rider) {
  parts_->caption.RideOnly(rider);
  parts_->window.SetTitle(parts_->caption.Text());
}

void SdlHost::SetCaptionPart(const std::string& slot, const std::string& text) {
  parts_->caption.SetPart(slot, text);
  parts_->window.SetTitle(parts_->caption.Text());
}

std::string SdlHost::CaptionText() const { return parts_->caption.Text(); }

void SdlHost::CheckSignals() {
  if (terminateSignalled.load()) throw ProgramExit{0};
  // A lost display ends the game as SIGTERM does (a --record file keeps the round in progress).
  if (X11ConnectionLost()) throw ProgramExit{kDisplayLostExit};
  if (interruptSignalled.exchange(false) && console_ != nullptr) console_->PushBreak();
}

void SdlHost::HandleEvent(const SDL_Event& event) {
  // The keyboard sees every event, its own and the window system's reports before them.
  const KeyResult result = parts_->keys.HandleEvent(event);
  switch (event.type) {
    case SDL_QUIT:
      throw ProgramExit{0};
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) throw ProgramExit{0};
      parts_->window.HandleWindowEvent(event.window);
      break;
    case SDL_SYSWMEVENT:
      parts_->window.HandleSystemEvent(event);
      break;
    case SDL_KEYUP:
      break;
    case SDL_KEYDOWN:
      if (parts_->clock.Paused()) {
        ResumeOnPress(event, result.action);
        break;
      }
      switch (ApplyPress(result, event.key.repeat != 0, console_)) {
        case PressEffect::Pause:
          if (!pauseIgnored_) parts_->pauseAsked = true;
          break;
        case PressEffect::ToggleFullscreen:
          parts_->window.ToggleFullscreen();
          break;
        default:
          break;
      }
      break;
    default:
      // While paused a controller's changes are followed but give no keys; a button resumes.
      parts_->controllers.HandleEvent(event, parts_->clock.Paused() ? nullptr : console_);
      if (parts_->clock.Paused() && event.type == SDL_CONTROLLERBUTTONDOWN) EndPause();
      break;
  }
}

void SdlHost::ResumeOnPress(const SDL_Event& event, KeyAction action) {
  // The press that resumes is not the game's; the window's own keys keep working and keep the
  // pause.
  switch (PressWhilePaused(action, PositionOf(event.key.keysym.scancode), event.key.repeat != 0, console_)) {
    case PausedPress::Resume:
    case PausedPress::Break:
      EndPause();
      break;
    case PausedPress::ToggleFullscreen:
      parts_->window.ToggleFullscreen();
      break;
    case PausedPress::Hold:
      break;
  }
}

void SdlHost::EndPause() { parts_->clock.Resume(MonotonicMicros()); }

void SdlHost::HoldWhilePaused() {
  parts_->pauseAsked = false;
  const std::int64_t start = MonotonicMicros();
  parts_->clock.Pause(start);
  parts_->speaker.SetTone(start, 0);
  SetCaptionPart(kPauseCaptionSlot, kPauseCaption);
  ShowFrame();
  SDL_Event event;
  while (parts_->clock.Paused()) {
    parts_->controllers.Update();
    if (parts_->controllers.WaitEvent(event, kPausedWaitMillis)) HandleEvent(event);
    while (parts_->clock.Paused() && SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      HandleEvent(event);
    }
    CheckSignals();  // SIGTERM ends the program from here; SIGINT is a Ctrl-Break
    if (console_ != nullptr && console_->BreakPending()) EndPause();
    ShowFrame();  // after an exposure or a change to fullscreen
  }
  parts_->speaker.SetTone(MonotonicMicros(), parts_->toneHz);
  SetCaptionPart(kPauseCaptionSlot, "");
}

void SdlHost::HandleEvents(bool waitFirst, int waitMillis) {
  // One pump of the display connection per call: each pump costs a round of reads on it.
  SDL_Event event;
  // The controllers' changes since the last look join the queue first (SDL reads them only when
  // asked), and the wait reads them as it goes.
  parts_->controllers.Update();
  if (waitFirst && parts_->window.IsOpen()) {
    if (parts_->controllers.WaitEvent(event, waitMillis)) HandleEvent(event);
  } else {
    if (waitFirst) SDL_Delay(static_cast<std::uint32_t>(waitMillis));  // no window to wake us
    // A wait that has just timed out found the connection empty: no need to look again at once.
    const std::int64_t now = NowMicros();
    if (waitFirst || (now - parts_->lastPumped > kPumpAgainMicros &&
                      (parts_->window.MayHaveEvents() || now - parts_->lastFullPump >= kFullPumpMicros))) {
      SDL_PumpEvents();
      parts_->lastFullPump = now;
    }
  }
  parts_->lastPumped = NowMicros();
  // A pause holds everything from its own press on; what comes after the press that resumes is
  // handled as ever.
  for (;;) {
    while (!parts_->pauseAsked && SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
      HandleEvent(event);
    }
    if (!parts_->pauseAsked) break;
    HoldWhilePaused();
  }
  CheckSignals();
}

void SdlHost::Poll() {
  HandleEvents(false, 0);
  if (NowMicros() - parts_->lastShown >= kPollShowMicros) ShowFrame();
}

void SdlHost::WaitForInput(std::int64_t maxMicros) {
  InputSourcesAtWait();
  // The caller has just polled; show what it drew and sleep until input or the time is up.
  ShowFrame();
  // The look ends only on what the wait looks for: a key in the queue or a break (a closed window
  // or a signal ends the program from HandleEvents), or the end of its time. Whatever else wakes
  // the event wait (the window system's own events, a key up, a key the gate takes) leaves the
  // look waiting for the rest of its time, so that a look lasts as long on every run and a replay's
  // look as long as it was given.
  const std::int64_t deadline = NowMicros() + maxMicros;
  for (bool first = true;; first = false) {
    if (console_ != nullptr && (console_->QueuedKeys() > 0 || console_->BreakPending())) return;
    const std::int64_t remaining = deadline - NowMicros();
    if (remaining <= 0) {
      if (first) HandleEvents(false, 0);  // a look given no time still looks once
      return;
    }
    HandleEvents(true, static_cast<int>((remaining + 999) / 1000));
  }
}

void SdlHost::SleepUntil(std::int64_t deadline) {
  InputSourcesAtPause();
  // The frame that the last tick drew goes on the screen at once; showing it here, at the start
  // of the pause, keeps its cost (a whole window at a round's start) out of the pause's end.
  ShowFrame();
  // A long sleep (the game never asks for one) stays live in the event wait, which wakes for input.
  for (;;) {
    const std::int64_t remaining = deadline - NowMicros();
    if (remaining <= kQuietSleepMicros) break;
    HandleEvents(true, static_cast<int>((remaining - kQuietSleepMicros) / 1000 + 1));
  }
  // The rest, a tick's pause at most, is one sleep. Input that comes meanwhile waits in the display
  // connection for the look that follows, which is before the tick's keyboard step reads it;
  // waking for it would only cost a wake-up per key and per look. The sleep ends early by how
  // late, with that look, a pause is usually ready: the wake comes late and the look at the
  // display after a sleep takes tens of microseconds, its code and data gone cold.
  const std::int64_t sleepStart = NowMicros();
  const std::int64_t aim = deadline - sleepStart - parts_->readyLateMicros;
  parts_->sleeper.Sleep(aim);
  HandleEvents(false, 0);
  if (aim > 0) LearnReadyLateness(NowMicros() - (sleepStart + aim));
  // Ready a little early: spin the last microseconds away, as a pause never ends early. It does
  // not yield: with every core busy a yield hands the processor over for a whole turn.
  while (NowMicros() < deadline) {
  }
}

void SdlHost::LearnReadyLateness(std::int64_t late) {
  // Follows a low quantile of the lateness, quickly down and slowly up: a pause is ready early in
  // about one pause in ten, and then by a few tens of microseconds, which are yielded away (a few
  // microseconds a pause on average), while the median pause ends some tens of microseconds after
  // its deadline. A pause held up by a busy machine counts as no later than the most the sleep
  // may end early.
  late = std::min(late, kMaxAimEarlyMicros);
  std::int64_t& estimate = parts_->readyLateMicros;
  if (late < estimate) {
    estimate -= (estimate - late + 1) / 2;
  } else {
    estimate += (late - estimate) / 64;
  }
  estimate = std::clamp<std::int64_t>(estimate, 0, kMaxAimEarlyMicros);
}

void SdlHost::SetTone(int hz) {
  // The speaker's clock is the monotonic one, paused time included.
  parts_->toneHz = hz;
  parts_->speaker.SetTone(MonotonicMicros(), hz);
}

void SdlHost::ClearTextScreen() {
#ifdef ZB_POSIX
  // The terminal is the text screen: clear it only if it is one, leave a pipe or file alone.
  if (isatty(STDOUT_FILENO)) {
    std::fputs("\033[2J\033[H", stdout);
    std::fflush(stdout);
  }
#else
  ClearConsoleScreen();  // the console the game was started from, on Windows
#endif
}

std::uint64_t SdlHost::TimeOfDaySeed() { return SeedFromTimeOfDay(MonotonicMicros()); }

}  // namespace zb
