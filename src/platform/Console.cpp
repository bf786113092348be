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
  if (gate_ != nullptr && !gate_->AdmitKey(key)) return false;
  return Accept(key);
}

void Console::PushBreak() {
  if (gate_ != nullptr && !gate_->AdmitBreak()) return;
  AcceptBreak();
}

bool Console::FeedKey(KeyPress key) { return Accept(key); }

void Console::FeedBreak() { AcceptBreak(); }

bool Console::AddObserver(StepObserver& observer) {
  if (observerCount_ == kMaxObservers) return false;
  observers_[observerCount_++] = &observer;
  return true;
}

// A key that comes outside any step (only a test does that) counts at the next step, the first
// at which the game can see it.
bool Console::Accept(KeyPress key) {
  if (count_ == kQueueSize) return false;
  queue_[(head_ + count_) % kQueueSize] = key;
  ++count_;
  const std::uint64_t step = insideStep_ ? steps_ - 1 : steps_;
  for (int i = 0; i < observerCount_; ++i) observers_[i]->OnKey(step, key);
  return true;
}

void Console::AcceptBreak() {
  breakPending_ = true;
  const std::uint64_t step = insideStep_ ? steps_ - 1 : steps_;
  for (int i = 0; i < observerCount_; ++i) observers_[i]->OnBreak(step);
}

std::int64_t Console::LookMicros() const {
  return feed_ != nullptr ? feed_->LookMicros(kIdleWaitMicros) : kIdleWaitMicros;
}

template <class HostCall>
void Console::Step(StepKind kind, HostCall call) {
  const std::uint64_t step = steps_++;
  insideStep_ = true;
  for (int i = 0; i < observerCount_; ++i) observers_[i]->OnStep(step, kind);
  if (feed_ != nullptr) feed_->FeedStep(step, kind, *this);
  call();
  if (kind == StepKind::Wait && feed_ != nullptr) feed_->FeedAfterLook(step, *this);
  // Left set when the call throws: the run ended inside this step.
  insideStep_ = false;
}

bool Console::TakeQueued(KeyPress& key) {
  if (count_ == 0) return false;
  key = queue_[head_];
  head_ = (head_ + 1) % kQueueSize;
  --count_;
  return true;
}

bool Console::KeyWaiting() {
  auto anything = [this] { return scanCodePending_ || count_ > 0 || breakPending_; };
  Step(StepKind::Poll, [this] { host_.Poll(); });
  if (anything()) {
    idlePolls_ = 0;
    return true;
  }
  // A second empty poll in a row means a loop is waiting for a key: sleep until input comes.
  if (++idlePolls_ >= 2) {
    Step(StepKind::Wait, [this] { host_.WaitForInput(Paced(LookMicros())); });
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
    Step(StepKind::Poll, [this] { host_.Poll(); });
    if (count_ == 0 && !breakPending_) {
      Step(StepKind::Wait, [this] { host_.WaitForInput(Paced(LookMicros())); });
    }
  }
}

void Console::PauseMs(int ms) {
  idlePolls_ = 0;
  if (ms <= 0) return;
  Step(StepKind::Pause, [this, ms] { host_.SleepUntil(host_.NowMicros() + Paced(std::int64_t{ms} * 1000)); });
}

void Console::ToneOn(int hz) {
  if (hz > 18) host_.SetTone(hz);
}

void Console::ToneOff() { host_.SetTone(0); }

int Console::RandomBelow(int n) {
  if (n <= 0) return 0;
  int value = 0;
  if (feed_ == nullptr || !feed_->FeedRandom(n, value) || value < 0 || value >= n) value = host_.RandomBelow(n);
  for (int i = 0; i < observerCount_; ++i) observers_[i]->OnRandom(n, value);
  return value;
}

void Console::SeedFromClock() {
  std::uint64_t seed = 0;
  if (feed_ == nullptr || !feed_->FeedSeed(seed)) seed = host_.TimeOfDaySeed();
  for (int i = 0; i < observerCount_; ++i) observers_[i]->OnSeed(seed);
  host_.SeedRandom(seed);
}

void Console::ExitWith(int code) { throw ProgramExit{code}; }

void Console::ClearText() { host_.ClearTextScreen(); }

}  // namespace zb
