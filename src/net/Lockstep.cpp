// The lockstep's bookkeeping: two windows of frames (this side's, kept until acknowledged; the
// other side's, kept until played), the round ends of both, and the round trip.
#include "net/Lockstep.h"

#include <algorithm>
#include <cmath>

namespace zb::net {
namespace {

constexpr double kFrameMillis = 15.0;
// Added to half the round trip: the two games' frames are never quite in step, and a message
// takes a moment to be read.
constexpr double kMarginMillis = 8.0;

// Never less than two: then every frame's keys travel in at least two messages before they are
// needed, so a lost message alone never makes the other side wait.
constexpr int kMinDelayFrames = 2;
// A frame still not acknowledged goes again a round trip and this much after it last went, or
// this long after when no round trip is known yet.
constexpr std::int64_t kResendMarginMillis = 30;
constexpr std::int64_t kResendUnknownMillis = 250;
// The margins of arrival are smoothed over some 20 ticks, and a difference below this is let be.
constexpr double kSlackSmoothing = 0.05;
constexpr double kPhaseToleranceMillis = 3;
// The most milliseconds a message can say it held the stamp it echoes.
constexpr std::int64_t kMaxEchoAgeMillis = 255;

std::uint16_t Stamp(std::int64_t nowMillis) { return static_cast<std::uint16_t>(nowMillis % 65535 + 1); }

}  // namespace

int ChooseDelay(double rttMillis) {
  const double frames = std::ceil((std::max(0.0, rttMillis) / 2 + kMarginMillis) / kFrameMillis);
  return static_cast<int>(std::clamp(frames, static_cast<double>(kMinDelayFrames), static_cast<double>(kMaxDelayFrames)));
}

Lockstep::Lockstep(RiderId seat, int delay) : seat_(seat), delay_(std::clamp(delay, 1, kMaxDelayFrames)) {}

void Lockstep::SetDelay(int delay) { delay_ = std::clamp(delay, 1, kMaxDelayFrames); }

bool Lockstep::AddLocalKey(KeyPress key) {
  if (pending_.count >= kMaxKeysPerFrame) return false;
  pending_.keys[pending_.count++] = key;
  return true;
}

void Lockstep::Schedule(std::uint32_t frame) {
  const std::uint32_t target = frame + static_cast<std::uint32_t>(delay_);
  reach_ = std::max(reach_, target + 1);
  if (target < localEnd_) return;  // the delay shrank: the keys wait for the next free frame
  // Never more frames unacknowledged than the window holds; the other side acknowledges every
  // frame it plays, so this waits only when it has stopped.
  if (target + 1 - peerAck_ > kWindow) return;
  while (localEnd_ <= target) {
    sends_[localEnd_ % kWindow] = 0;
    LocalSlot(localEnd_) = localEnd_ == target ? pending_ : FrameInput{};
    ++localEnd_;
  }
  pending_ = FrameInput{};
}

const FrameInput& Lockstep::InputOf(RiderId seat, std::uint32_t frame) const {
  return seat == seat_ ? local_[frame % kWindow] : peer_[frame % kWindow];
}

void Lockstep::Played(std::uint32_t frame) { played_ = std::max(played_, frame + 1); }

void Lockstep::NoteRoundEnd(std::uint32_t round, std::uint32_t checksum, int nextDelay) {
  if (round != ownRoundCount_) return;
  ownRounds_[round % kRoundRing] =
      RoundEnd{round, checksum, static_cast<std::uint8_t>(std::clamp(nextDelay, 0, kMaxDelayFrames))};
  ownRoundReach_[round % kRoundRing] = reach_;
  ++ownRoundCount_;
}

std::optional<RoundEnd> Lockstep::PeerRoundEnd(std::uint32_t round) const {
  if (round >= peerRoundCount_ || round + kRoundRing < peerRoundCount_) return std::nullopt;
  return peerRounds_[round % kRoundRing];
}

Lockstep::Agreement Lockstep::RoundAgreement(std::uint32_t round) const {
  if (round >= ownRoundCount_ || round + kRoundRing < ownRoundCount_) return Agreement::Pending;
  const std::optional<RoundEnd> theirs = PeerRoundEnd(round);
  if (!theirs) {
    // Both sides schedule alike while their games agree, so before its round's end the other
    // side scheduled no frame at or after this side's reach then.
    return peerEnd_ > ownRoundReach_[round % kRoundRing] ? Agreement::Differ : Agreement::Pending;
  }
  return theirs->checksum == ownRounds_[round % kRoundRing].checksum ? Agreement::Agree : Agreement::Differ;
}

void Lockstep::Build(Frames& out, std::int64_t nowMillis, bool withClock) {
  out.ack = peerEnd_;
  // Frames sent often enough of late are left out, up to the first that is not.
  const std::optional<double> rtt = RecentRtt();
  const std::int64_t resendAfter = rtt ? static_cast<std::int64_t>(*rtt) + kResendMarginMillis : kResendUnknownMillis;
  std::uint32_t first = peerAck_;
  while (first < localEnd_ && sends_[first % kWindow] >= kRepeats &&
         nowMillis - lastSentAt_[first % kWindow] < resendAfter) {
    ++first;
  }
  out.first = first;
  const std::uint32_t end = std::min(localEnd_, first + static_cast<std::uint32_t>(kMaxFramesPerMessage));
  out.inputs.clear();
  for (std::uint32_t f = first; f < end; ++f) {
    out.inputs.push_back(local_[f % kWindow]);
    std::uint8_t& sent = sends_[f % kWindow];
    sent = static_cast<std::uint8_t>(std::min(255, sent + 1));
    lastSentAt_[f % kWindow] = nowMillis;
  }
  out.roundAck = peerRoundCount_;
  out.roundEnds.clear();
  for (std::uint32_t r = peerRoundAck_; r < ownRoundCount_ && out.roundEnds.size() < kMaxRoundEndsPerMessage; ++r) {
    if (r + kRoundRing >= ownRoundCount_) out.roundEnds.push_back(ownRounds_[r % kRoundRing]);
  }
  out.hasClock = withClock;
  out.slack = static_cast<std::uint8_t>(std::lround(std::clamp(slack_, 0.0, 255.0)));
  out.stamp = Stamp(nowMillis);
  // A stamp held longer than its age can tell (255 ms, after a gap in the other side's messages)
  // is not echoed: the round trip it gave would be about the gap, not the link's.
  const std::int64_t held = nowMillis - lastPeerStampAt_;
  const bool echo = lastPeerStampAt_ >= 0 && held >= 0 && held <= kMaxEchoAgeMillis;
  out.echo = echo ? lastPeerStamp_ : 0;
  out.echoAge = static_cast<std::uint8_t>(echo ? held : 0);
}

bool Lockstep::Receive(const Frames& in, std::int64_t nowMillis) {
  // Everything is checked before anything is taken.
  if (in.ack > localEnd_ || in.roundAck > ownRoundCount_) return false;
  if (!in.roundEnds.empty() && in.roundEnds.front().round > peerRoundCount_) return false;
  const std::uint64_t last = static_cast<std::uint64_t>(in.first) + in.inputs.size();
  if (last > static_cast<std::uint64_t>(played_) + kWindow) return false;

  peerAck_ = std::max(peerAck_, in.ack);
  peerRoundAck_ = std::max(peerRoundAck_, in.roundAck);
  for (std::size_t i = 0; i < in.inputs.size(); ++i) {
    const std::uint32_t frame = in.first + static_cast<std::uint32_t>(i);
    if (frame == peerEnd_) {
      peer_[frame % kWindow] = in.inputs[i];
      peerArrivedAt_[frame % kWindow] = nowMillis;
      ++peerEnd_;
    }
  }
  for (const RoundEnd& end : in.roundEnds) {
    if (end.round == peerRoundCount_) {
      peerRounds_[end.round % kRoundRing] = end;
      ++peerRoundCount_;
    }
  }
  if (in.hasClock) {
    peerSlack_ = in.slack;
    lastPeerStamp_ = in.stamp;
    lastPeerStampAt_ = nowMillis;
    if (in.echo != 0) {
      const int elapsed = static_cast<std::uint16_t>(Stamp(nowMillis) - in.echo);
      const int rtt = elapsed - in.echoAge;
      if (rtt >= 0 && rtt < 10000) AddRttSample(rtt);
    }
  }
  return true;
}

void Lockstep::NoteTickPlayed(std::uint32_t frame, std::int64_t nowMillis, double waitedMillis) {
  const double margin = waitedMillis > 0 ? -waitedMillis
                                         : static_cast<double>(nowMillis - peerArrivedAt_[frame % kWindow]);
  slack_ = slack_ < 0 ? std::max(0.0, margin) : slack_ + kSlackSmoothing * (margin - slack_);
}

double Lockstep::PhaseCorrectionMillis() const {
  if (slack_ < 0 || peerSlack_ < 0) return 0;
  const double ahead = peerSlack_ - slack_;
  if (ahead < kPhaseToleranceMillis) return 0;
  return std::min(1.0, (ahead - kPhaseToleranceMillis) / 8);
}

void Lockstep::AddRttSample(double millis) {
  rtt_[static_cast<std::size_t>(rttNext_)] = millis;
  rttNext_ = (rttNext_ + 1) % kRttSamples;
  rttCount_ = std::min(rttCount_ + 1, kRttSamples);
}

std::optional<double> Lockstep::RecentRtt() const {
  if (rttCount_ == 0) return std::nullopt;
  return *std::max_element(rtt_.begin(), rtt_.begin() + rttCount_);
}

}  // namespace zb::net
