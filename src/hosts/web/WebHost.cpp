// The browser host: its calls into the page (page/page.js keeps the other ends, as Module.zbPage),
// the pauses and waits that yield to the browser, and the keys through the shared PC key table.
#include "hosts/web/WebHost.h"

#include <emscripten.h>

#include <algorithm>
#include <array>

#include "hosts/common/HostCore.h"
#include "hosts/common/PcKeyboard.h"
#include "hosts/web/WebKeys.h"
#include "platform/Console.h"
#include "platform/Surface.h"

namespace zb {
namespace {

// A wait for a key sleeps this long when no input comes, however short a wait the console asks
// for: in the page every key wakes the wait at once (and a game controller's change within the
// page's look at the controllers, every 50 ms while one is connected), nothing else can change
// what the game waits for, and every needless wake-up costs the browser more than the page
// would spend otherwise. With input sources the console's bound holds, since a source may press
// a key when it next looks (the demonstration ends each panel after two seconds), and so it does
// in a replay.
constexpr std::int64_t kIdleWaitMicros = 1000000;
// While paused the host looks for keys at least this often (a key wakes it at once).
constexpr double kPausedWaitMillis = 1000.0;

// --- The page's side ---

EM_JS(int, zbOpenScreen, (), { return Module.zbPage.openScreen() ? 1 : 0; });
EM_JS(void, zbShowRect, (const std::uint8_t* pixels, int x, int y, int width, int height),
      { Module.zbPage.showRect(pixels, x, y, width, height); });
// The next key press the page has collected: its position, with its modifiers packed above it;
// -1 when there is none.
EM_JS(int, zbTakeKey, (), { return Module.zbPage.takeKey(); });
// What a key press gave the game: a queue entry (character, scan code), a dropped one, a break.
EM_JS(void, zbNoteKey, (int character, int scanCode, int kind),
      { Module.zbPage.noteKey(character, scanCode, kind); });
EM_JS(void, zbSetTone, (double atMillis, int hz), { Module.zbPage.setTone(atMillis, hz); });
EM_JS(double, zbOptionSeed, (), { return Module.zbPage.options.seed; });
// The riders the computer plays: bit 0 Red, bit 1 Green.
EM_JS(int, zbOptionComputer, (), { return Module.zbPage.options.computer; });
EM_JS(void, zbNoteComputerKeys, (int count), { Module.zbPage.noteComputerKeys(count); });
EM_JS(void, zbRunStarted, (), { Module.zbPage.runStarted(); });
// The pause that began at `startMillis`: sleeps in the browser until performance.now() reaches
// `deadlineMillis`.
EM_ASYNC_JS(void, zbSleepUntil, (double startMillis, double deadlineMillis),
            { await Module.zbPage.sleepUntil(startMillis, deadlineMillis); });
// Sleeps until a key arrives or `maxMillis` have passed.
EM_ASYNC_JS(void, zbWaitForInput, (double maxMillis), { await Module.zbPage.waitForInput(maxMillis); });
// Shows the end of the run: its exit code, and who won (bit 0 Red, bit 1 Green).
EM_JS(void, zbRunEnded, (int code, int winners), { Module.zbPage.runEnded(code, winners); });
// Whether a dialog of the page (How to play, End's question) is open.
EM_JS(int, zbDialogOpen, (), { return Module.zbPage.dialogOpen() ? 1 : 0; });
// Sleeps until the page's dialogs have all closed.
EM_ASYNC_JS(void, zbHoldForDialogs, (), { await Module.zbPage.holdForDialogs(); });
// The Pause key holds the game (1), or no longer (0).
EM_JS(void, zbNotePaused, (int paused), { Module.zbPage.notePaused(paused !== 0); });
// Sleeps until the player asks to play again (0) or a game controller comes or goes (1).
EM_ASYNC_JS(int, zbWaitToPlayAgain, (), { return await Module.zbPage.waitToPlayAgain(); });
// Writes the states of up to `max` controllers at `out` (WebGamepads::kFields numbers each) and
// gives how many.
EM_JS(int, zbReadGamepads, (std::int32_t* out, int max), { return Module.zbPage.readGamepads(out, max); });
// The line under the canvas: the controllers of Red and Green, -1 for the keyboard alone.
EM_JS(void, zbShowGamepads, (int red, int green), { Module.zbPage.showGamepads(red, green); });

// The replay file chosen on the page: its length (-1 when none), and its bytes copied to `to`.
EM_JS(int, zbChosenReplayLength, (), { return Module.zbReplays ? Module.zbReplays.chosenLength() : -1; });
EM_JS(void, zbTakeChosenReplay, (std::uint8_t* to), { Module.zbReplays.takeChosen(to); });

constexpr int kNoteQueued = 0, kNoteDropped = 1, kNoteBreak = 2;

// Tells the page what a press did to the queue, for its count of keys.
void NotePress(PressEffect effect, KeyPress key) {
  if (effect == PressEffect::Queued || effect == PressEffect::Dropped) {
    zbNoteKey(key.character, key.scanCode, effect == PressEffect::Queued ? kNoteQueued : kNoteDropped);
  } else if (effect == PressEffect::Break) {
    zbNoteKey(0, 0, kNoteBreak);
  }
}

// The riders the touch screen steers: the person's when the computer rides the other one.
TouchSteering SteeringFor(const WebOptions& options) {
  if (options.computerRed && options.computerGreen) return TouchSteering::None;
  if (options.computerGreen) return TouchSteering::Red;
  if (options.computerRed) return TouchSteering::Green;
  return TouchSteering::Halves;
}

}  // namespace

WebHost::WebHost(const WebOptions& options) : options_(options), touch_(SteeringFor(options)) {}

const WebGamepads::Keys& WebHost::ReadGamepads() {
  std::array<std::int32_t, Gamepads::kMaxControllers * WebGamepads::kFields> fields{};
  const int count = zbReadGamepads(fields.data(), Gamepads::kMaxControllers);
  const WebGamepads::Keys& keys = gamepads_.Read(fields.data(), count);
  if (const auto line = gamepads_.TakeLine()) zbShowGamepads(line->red, line->green);
  return keys;
}

WebOptions ReadWebOptions() {
  WebOptions options;
  const double seed = zbOptionSeed();
  if (seed >= 0) options.seed = static_cast<std::uint64_t>(seed);
  const int computer = zbOptionComputer();
  options.computerRed = (computer & 1) != 0;
  options.computerGreen = (computer & 2) != 0;
  return options;
}

void WebHost::BeginRun() {
  lastHz_ = 0;
  screenOpen_ = false;
  frame_.Invalidate();
  touch_.Clear();
  zbRunStarted();
}

void WebHost::EndRun(const RunResult& result) {
  SetTone(0);
  ShowFrame();
  screenOpen_ = false;
  zbRunEnded(result.code, (result.redWins ? 1 : 0) | (result.greenWins ? 2 : 0));
  // The page's line follows the controllers meanwhile; what they press is no run's.
  while (zbWaitToPlayAgain() != 0) {
    if (TakeChosenReplay()) break;
    ReadGamepads();
  }
  // What the controllers hold as the next run starts (a button held through the click on
  // "Play again") is where they start from, not a press of the new run. (The page queues no
  // touches while no run goes on.)
  ReadGamepads();
}

bool WebHost::TakeChosenReplay() {
  const int length = zbChosenReplayLength();
  if (length < 0 || !takeReplay_) return false;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(length));
  zbTakeChosenReplay(bytes.data());
  return takeReplay_(std::move(bytes));
}

bool WebHost::OpenScreen() {
  if (screenOpen_) return true;
  if (zbOpenScreen() == 0) return false;
  screenOpen_ = true;
  frame_.Invalidate();
  lastShown_ = NowMicros();
  return true;
}

void WebHost::CloseScreen() {
  // The page has no text screen: the canvas keeps the last frame, complete, as the monitor
  // showed it just before the mode changed.
  ShowFrame();
  screenOpen_ = false;
}

std::int64_t WebHost::PageMicros() { return static_cast<std::int64_t>(emscripten_get_now() * 1000.0); }

std::int64_t WebHost::NowMicros() { return clock_.Now(PageMicros()); }

void WebHost::ShowFrame() {
  if (!screenOpen_ || surface_ == nullptr) return;
  lastShown_ = NowMicros();
  const FrameRect rect = frame_.Update(*surface_);
  if (!rect.Empty()) zbShowRect(frame_.Bytes(), rect.x, rect.y, rect.width, rect.height);
}

void WebHost::CollectInput(bool withGamepads) {
  if (console_ == nullptr) return;
  // At a pause's end or a wait, never inside a tick, so that the frame held is a whole one.
  if (withGamepads) HoldForDialogs();
  // A replay chosen meanwhile (the picker may be in How to play) is taken as soon as it closes.
  if (TakeChosenReplay()) throw ProgramExit{0};
  // Other input sources (gamepads, players of the program's own) belong here too, beside the
  // keyboard: each pause and each wait comes through this one place.
  // The page marks no press as a repeat: a held key's repeats come as presses of their own.
  for (int packed = zbTakeKey(); packed >= 0; packed = zbTakeKey()) {
    const KeyResult result = PageKey(packed);
    const PressEffect effect = ApplyPress(result, /*repeat=*/false, console_);
    // The keys after the one that resumes are the game's again. Alt+Enter toggles fullscreen in
    // the page itself, which needs the key event to allow it.
    if (effect == PressEffect::Pause) HoldWhilePaused();
    NotePress(effect, result.key);
  }
  if (withGamepads) {
    for (const KeyPress key : ReadGamepads()) {
      NotePress(ApplyPress({KeyAction::Key, key}, false, console_), key);
    }
    const WebTouch::Keys& touched = touch_.Read();
    for (const KeyPress key : touched) {
      NotePress(ApplyPress({KeyAction::Key, key}, false, console_), key);
    }
    if (touched.interrupt) NotePress(ApplyPress({KeyAction::Break, {}}, false, console_), {});
  }
}

void WebHost::HoldWhilePaused() {
  const std::int64_t start = PageMicros();
  clock_.Pause(start);
  zbSetTone(static_cast<double>(start) / 1000.0, 0);
  zbNotePaused(1);
  ShowFrame();
  while (clock_.Paused()) {
    int packed = zbTakeKey();
    if (packed < 0) {
      // A controller's button resumes as a key does; what the controllers do meanwhile is
      // followed, and reaches no one.
      if (ReadGamepads().buttonDown) {
        clock_.Resume(PageMicros());
        break;
      }
      zbWaitForInput(kPausedWaitMillis);
      continue;
    }
    // Only Ctrl shapes what a press does here (Ctrl+Pause is Ctrl-Break); F11 is the page's own,
    // and keeps the pause.
    KeyModifiers mods;
    mods.ctrl = ((packed >> kPageModifierShift) & kPageCtrl) != 0;
    const auto position = static_cast<KeyPosition>(packed & kPagePositionMask);
    const PausedPress press = PressWhilePaused(TranslateKey(position, mods).action, position, false, console_);
    if (press == PausedPress::Break && console_ != nullptr) zbNoteKey(0, 0, kNoteBreak);
    if (press == PausedPress::Resume || press == PausedPress::Break) clock_.Resume(PageMicros());
  }
  if (lastHz_ != 0) zbSetTone(static_cast<double>(PageMicros()) / 1000.0, lastHz_);
  zbNotePaused(0);
}

void WebHost::HoldForDialogs() {
  if (zbDialogOpen() == 0) return;
  const std::int64_t start = PageMicros();
  clock_.Pause(start);
  zbSetTone(static_cast<double>(start) / 1000.0, 0);
  ShowFrame();
  zbHoldForDialogs();
  clock_.Resume(PageMicros());
  if (lastHz_ != 0) zbSetTone(static_cast<double>(PageMicros()) / 1000.0, lastHz_);
}

void WebHost::NoteSourceKeys(int before) {
  if (console_ != nullptr && console_->QueuedKeys() > before) zbNoteComputerKeys(console_->QueuedKeys() - before);
}

void WebHost::Poll() {
  CollectInput();
  if (NowMicros() - lastShown_ >= kPollShowMicros) ShowFrame();
}

void WebHost::SleepUntil(std::int64_t deadline) {
  const int queued = console_ != nullptr ? console_->QueuedKeys() : 0;
  InputSourcesAtPause();
  NoteSourceKeys(queued);
  const std::int64_t start = NowMicros();
  // The frame that the last tick drew goes on the canvas at the start of the pause.
  ShowFrame();
  // The page sleeps by its own clock, ahead of the game's by the time spent paused.
  zbSleepUntil(static_cast<double>(start + clock_.PausedMicros()) / 1000.0,
               static_cast<double>(deadline + clock_.PausedMicros()) / 1000.0);
  CollectInput(true);
}

void WebHost::WaitForInput(std::int64_t maxMicros) {
  const int queued = console_ != nullptr ? console_->QueuedKeys() : 0;
  InputSourcesAtWait();
  NoteSourceKeys(queued);
  ShowFrame();
  CollectInput(true);
  if (console_ != nullptr && (console_->QueuedKeys() > 0 || console_->BreakPending())) return;
  // A replay (the console's feed) keeps to the bound too: its keys come at the looks they came at.
  const bool keepBound = HasInputSources() || console_->HasFeed();
  const std::int64_t wait = keepBound ? maxMicros : std::max(maxMicros, kIdleWaitMicros);
  // The look ends only on a key in the queue, a break or its time: a press that gives the game
  // nothing (a modifier alone, a key a replay's gate takes) wakes the page's wait, which goes on.
  const std::int64_t deadline = NowMicros() + wait;
  for (std::int64_t left = wait; left > 0; left = deadline - NowMicros()) {
    zbWaitForInput(static_cast<double>(left) / 1000.0);
    CollectInput(true);
    if (console_->QueuedKeys() > 0 || console_->BreakPending()) return;
  }
}

void WebHost::SetTone(int hz) {
  if (hz == lastHz_) return;
  lastHz_ = hz;
  zbSetTone(static_cast<double>(PageMicros()) / 1000.0, hz);
}

std::uint64_t WebHost::TimeOfDaySeed() { return options_.seed ? *options_.seed : SeedFromTimeOfDay(NowMicros()); }

}  // namespace zb
