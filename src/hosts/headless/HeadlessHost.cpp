// The headless host's virtual clock, scripted input and scripted random numbers.
#include "hosts/headless/HeadlessHost.h"

#include <algorithm>

namespace zb {

bool HeadlessHost::OpenScreen() {
  if (openFails_) return false;
  screenOpen_ = true;
  return true;
}

void HeadlessHost::CloseScreen() {
  screenOpen_ = false;
  ++screenCloses_;
}

void HeadlessHost::Deliver(const Input& input) {
  idleWaitMicros_ = 0;
  if (input.isBreak) {
    console_->PushBreak();
  } else if (!console_->PushKey(input.key)) {
    ++droppedKeys_;
  }
}

void HeadlessHost::DeliverDueTimedKeys() {
  while (!timedKeys_.empty() && timedKeys_.begin()->first <= now_) {
    Deliver(timedKeys_.begin()->second);
    timedKeys_.erase(timedKeys_.begin());
  }
}

void HeadlessHost::Poll() { DeliverDueTimedKeys(); }

void HeadlessHost::SleepUntil(std::int64_t deadline) {
  const int tick = ++pauses_;
  if (stopAtTick_ && tick >= *stopAtTick_) throw HeadlessStop{tick};
  if (onPause_) onPause_(tick);
  InputSourcesAtPause();
  idleWaitMicros_ = 0;
  if (auto it = tickKeys_.find(tick); it != tickKeys_.end()) {
    for (const Input& input : it->second) Deliver(input);
    tickKeys_.erase(it);
  }
  now_ = std::max(now_, deadline);
  DeliverDueTimedKeys();
}

void HeadlessHost::WaitForInput(std::int64_t maxMicros) {
  if (onWait_) onWait_();
  InputSourcesAtWait();
  if (console_->QueuedKeys() > 0 || console_->BreakPending()) {
    idleWaitMicros_ = 0;  // an input source pressed a key
    return;
  }
  if (!waitingKeys_.empty()) {
    now_ += 1000;
    Deliver(waitingKeys_.front());
    waitingKeys_.pop_front();
    return;
  }
  if (!timedKeys_.empty()) {
    now_ = std::min(now_ + maxMicros, std::max(now_, timedKeys_.begin()->first));
    DeliverDueTimedKeys();
    return;
  }
  // An input source may still press a key as time goes by; without one, nothing more will ever
  // come and the game would wait for ever. A feed (playback) ends the run itself when its keys run
  // out, so a wait with one lets time run on for as long as the feed says.
  if (console_->HasFeed() || (HasInputSources() && idleWaitMicros_ < kIdleWaitLimitMicros)) {
    now_ += maxMicros;
    idleWaitMicros_ += maxMicros;
    return;
  }
  throw HeadlessStall{pauses_};
}

int HeadlessHost::RandomBelow(int n) {
  randomBounds_.push_back(n);
  if (!randomScript_.empty()) {
    const int value = randomScript_.front();
    randomScript_.pop_front();
    return std::clamp(value, 0, std::max(n - 1, 0));
  }
  if (randomFallback_) return std::clamp(*randomFallback_, 0, std::max(n - 1, 0));
  return Host::RandomBelow(n);
}

}  // namespace zb
