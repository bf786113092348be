// The browser host: its calls into the page (page/page.js keeps the other ends, as Module.zbPage),
// the pauses and waits that yield to the browser, and the keys through the shared PC key table.
#include "hosts/web/WebHost.h"

#include <emscripten.h>

#include <algorithm>
#include <array>
#include <chrono>

#include "platform/Console.h"
#include "hosts/web/WebKeys.h"
#include "platform/PcKeyboard.h"
#include "platform/Surface.h"

namespace zb {
namespace {

// Poll shows a changed frame only if none was shown this recently: every pause shows the frame
// the tick before it finished, and a tick's own key poll, in the middle of its drawing, would
// otherwise show a half-drawn one.
constexpr std::int64_t kPollShowMicros = 50000;
// A wait for a key sleeps this long when no input comes, however short a wait the console asks
// for: in the page every key wakes the wait at once (and a game controller's change within the
// page's look at the controllers, every 50 ms while one is connected), nothing else can change
// what the game waits for, and every needless wake-up costs the browser more than the page
// would spend otherwise. With input sources the console's bound holds, since a source may press
// a key when it next looks (the demonstration ends each panel after two seconds).
constexpr std::int64_t kIdleWaitMicros = 1000000;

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
// Shows the end of the run.
EM_JS(void, zbRunEnded, (int code), { Module.zbPage.runEnded(code); });
// Sleeps until the player asks to play again (0) or a game controller comes or goes (1).
EM_ASYNC_JS(int, zbWaitToPlayAgain, (), { return await Module.zbPage.waitToPlayAgain(); });
// Writes the states of up to `max` controllers at `out` (WebGamepads::kFields numbers each) and
// gives how many.
EM_JS(int, zbReadGamepads, (std::int32_t* out, int max), { return Module.zbPage.readGamepads(out, max); });
// The line under the canvas: the controllers of Red and Green, -1 for the keyboard alone.
EM_JS(void, zbShowGamepads, (int red, int green), { Module.zbPage.showGamepads(red, green); });

constexpr int kNoteQueued = 0, kNoteDropped = 1, kNoteBreak = 2;

}  // namespace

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
  zbRunStarted();
}

void WebHost::EndRun(int code) {
  SetTone(0);
  ShowFrame();
  screenOpen_ = false;
  zbRunEnded(code);
  // The page's line follows the controllers meanwhile; what they press is no run's.
  while (zbWaitToPlayAgain() != 0) ReadGamepads();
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

std::int64_t WebHost::NowMicros() { return static_cast<std::int64_t>(emscripten_get_now() * 1000.0); }

void WebHost::ShowFrame() {
  if (!screenOpen_ || surface_ == nullptr) return;
  lastShown_ = NowMicros();
  const FrameRect rect = frame_.Update(*surface_);
  if (!rect.Empty()) zbShowRect(frame_.Bytes(), rect.x, rect.y, rect.width, rect.height);
}

void WebHost::CollectInput(bool withGamepads) {
  if (console_ == nullptr) return;
  // Other input sources (gamepads, players of the program's own) belong here too, beside the
  // keyboard: each pause and each wait comes through this one place.
  for (int packed = zbTakeKey(); packed >= 0; packed = zbTakeKey()) {
    const KeyResult result = PageKey(packed);
    if (result.action == KeyAction::Key) {
      // A full queue drops the key, as the PC's does.
      const bool queued = console_->PushKey(result.key);
      zbNoteKey(result.key.character, result.key.scanCode, queued ? kNoteQueued : kNoteDropped);
    } else if (result.action == KeyAction::Break) {
      console_->PushBreak();
      zbNoteKey(0, 0, kNoteBreak);
    }
    // Alt+Enter toggles fullscreen in the page itself, which needs the key event to allow it.
  }
  if (withGamepads) {
    for (const KeyPress key : ReadGamepads()) {
      const bool queued = console_->PushKey(key);
      zbNoteKey(key.character, key.scanCode, queued ? kNoteQueued : kNoteDropped);
    }
  }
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
  zbSleepUntil(static_cast<double>(start) / 1000.0, static_cast<double>(deadline) / 1000.0);
  CollectInput(true);
}

void WebHost::WaitForInput(std::int64_t maxMicros) {
  const int queued = console_ != nullptr ? console_->QueuedKeys() : 0;
  InputSourcesAtWait();
  NoteSourceKeys(queued);
  ShowFrame();
  CollectInput(true);
  if (console_ != nullptr && (console_->QueuedKeys() > 0 || console_->BreakPending())) return;
  const std::int64_t wait = HasInputSources() ? maxMicros : std::max(maxMicros, kIdleWaitMicros);
  zbWaitForInput(static_cast<double>(wait) / 1000.0);
  CollectInput(true);
}

void WebHost::SetTone(int hz) {
  if (hz == lastHz_) return;
  lastHz_ = hz;
  zbSetTone(static_cast<double>(NowMicros()) / 1000.0, hz);
}

std::uint64_t WebHost::TimeOfDaySeed() {
  if (options_.seed) return *options_.seed;
  using namespace std::chrono;
  const auto wall = system_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(duration_cast<microseconds>(wall).count()) ^
         static_cast<std::uint64_t>(NowMicros()) << 20;
}

}  // namespace zb
