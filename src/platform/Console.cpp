// The console services: a bounded keyboard queue with the two-part extended keys, the pause,
// the speaker, random numbers and the exit. Waiting is delegated to the host, which sleeps.
#include "platform/Console.h"

#include "platform/Host.h"
#include "platform/ProgramExit.h"

namespace zb {
namespace {
// How long one idle poll of KeyWaiting may sleep when a loop is waiting for a key. The host's wait
// wakes at once for input, so this bounds only how often an idle wait looks around.
constexpr std::int64_t kIdleWaitMicros = 50000;
}  // namespace

bool Console::PushKey(KeyPress key) {
  if (count_ == kQueueSize) return false;
  queue_[(head_ + count_) % kQueueSize] = key;
  ++count_;
  return true;
}

void Console::PushBreak() { breakPending_ = true; }

bool Console::TakeQueued(KeyPress& key) {
  if (count_ == 0) return false;
  key = queue_[head_];
  head_ = (head_ + 1) % kQueueSize;
  --count_;
  return true;
}

bool Console::KeyWaiting() {
  auto anything = [this] { return scanCodePending_ || count_ > 0 || breakPending_; };
  host_.Poll();
  if (anything()) {
    idlePolls_ = 0;
    return true;
  }
  // A second empty poll in a row means a loop is waiting for a key: sleep until input comes.
  if (++idlePolls_ >= 2) {
    host_.WaitForInput(kIdleWaitMicros);
    if (anything()) {
      idlePolls_ = 0;
      return true;
    }
  }
  return false;
}

std::uint8_t Console::NextKey() {
  idlePolls_ = 0;
  for (;;) {
    if (breakPending_) {
      head_ = count_ = 0;
      scanCodePending_ = false;
      breakPending_ = false;
      ExitWith(255);
    }
    if (scanCodePending_) {
      scanCodePending_ = false;
      return pendingScanCode_;
    }
    KeyPress key{};
    if (TakeQueued(key)) {
      if (key.character != 0) return key.character;
      if (key.scanCode == 0) return 3;  // a key with neither a character nor a scan code
      scanCodePending_ = true;
      pendingScanCode_ = key.scanCode;
      return 0;
    }
    host_.Poll();
    if (count_ == 0 && !breakPending_) host_.WaitForInput(kIdleWaitMicros);
  }
}

void Console::PauseMs(int ms) {
  idlePolls_ = 0;
  if (ms <= 0) return;
  host_.SleepUntil(host_.NowMicros() + std::int64_t{ms} * 1000);
}

void Console::ToneOn(int hz) {
  if (hz > 18) host_.SetTone(hz);
}

void Console::ToneOff() { host_.SetTone(0); }

int Console::RandomBelow(int n) { return n <= 0 ? 0 : host_.RandomBelow(n); }

void Console::SeedFromClock() { host_.SeedRandom(host_.TimeOfDaySeed()); }

void Console::ExitWith(int code) { throw ProgramExit{code}; }

void Console::ClearText() { host_.ClearTextScreen(); }

}  // namespace zb
