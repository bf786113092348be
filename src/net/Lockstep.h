// Two copies of the game in lockstep: each plays the same frames (every step at which keys may
// enter the queue: a tick's pause, a wait's look), and a frame is played only once both sides'
// keys for it are known. Each side's keys are sent ahead: what a person presses during frame f
// enters both games at frame f + delay, and messages repeat the frames the other side has not yet
// acknowledged: each frame goes in the next kRepeats messages, and again after a round trip while
// it is still not acknowledged, so a lost message costs nothing as long as a later one arrives,
// and a long round trip does not make every message long. A frame whose keys have not come is
// waited for, never guessed. Transport-neutral: messages in,
// messages out, and the caller's clock.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "net/Messages.h"
#include "riders/Riders.h"

namespace zb::net {

// The input delay, in frames, for a measured round trip: the keys must cross one way within the
// delay, with a margin for jitter. `rttMillis` is a high percentile of recent round trips.
int ChooseDelay(double rttMillis);

class Lockstep {
 public:
  // Frames kept: each side holds at most this many frames ahead of the other's acknowledgement.
  static constexpr std::uint32_t kWindow = 256;
  static constexpr int kRoundRing = 8;
  static constexpr int kRttSamples = 32;
  // Messages that carry each frame in a row (one message goes every frame).
  static constexpr int kRepeats = 4;

  // `seat` is the rider this machine rides: the host rides Red, the one who joins Green.
  Lockstep(RiderId seat, int delay);

  RiderId LocalSeat() const { return seat_; }
  int Delay() const { return delay_; }
  // Takes effect for the keys scheduled from now on (see Schedule).
  void SetDelay(int delay);

  // --- This side's keys ---
  // Adds a key pressed here to those waiting for the next Schedule; false when that many are
  // already waiting (the key is dropped, as a full keyboard queue drops it).
  bool AddLocalKey(KeyPress key);
  void AddLocalBreak() { pending_.breakPressed = true; }
  // Forgets the keys waiting (pressed before the match began).
  void ClearPending() { pending_ = FrameInput{}; }
  // At frame `frame` (played in order, from 0): what was pressed since the last call goes to
  // frame `frame` + delay. The frames between those already scheduled and that one are empty.
  // When the delay has shrunk, the keys wait (at most delay frames) until that frame is the next
  // one unscheduled, so no frame is ever scheduled twice.
  void Schedule(std::uint32_t frame);
  std::uint32_t LocalScheduled() const { return localEnd_; }

  // --- Playing frames ---
  // Both sides' inputs of `frame` are known.
  bool Ready(std::uint32_t frame) const { return frame < localEnd_ && frame < peerEnd_ && frame >= played_; }
  // Red's and Green's input of a ready frame.
  const FrameInput& InputOf(RiderId seat, std::uint32_t frame) const;
  // The frame has been played: its peer input is let go.
  void Played(std::uint32_t frame);
  std::uint32_t PeerReceived() const { return peerEnd_; }

  // --- Round ends: agreement and the delay of the next round ---
  // This side's round `round` (counted from 0, in order) ended with this checksum; the host
  // proposes `nextDelay` for the next round (the joiner passes 0).
  void NoteRoundEnd(std::uint32_t round, std::uint32_t checksum, int nextDelay);
  // Differ also when the other side's round end has not come but frames of it have that, had
  // its game gone as this one, it could have scheduled only after that round's end: every
  // message sent after a round's end carries that end until it is acknowledged, so those frames
  // would have brought it. Its game goes on where this one's round ended; waiting for that end
  // could last for ever.
  enum class Agreement { Pending, Agree, Differ };
  Agreement RoundAgreement(std::uint32_t round) const;
  // The other side's round end, once received.
  std::optional<RoundEnd> PeerRoundEnd(std::uint32_t round) const;

  // --- Messages ---
  // The Frames message to send now: the unacknowledged frames from the first one that has gone
  // fewer than kRepeats times or not for a round trip, every unacknowledged round end, and acks.
  // `nowMillis` is the caller's clock; `withClock` adds the clocks for the round trip.
  void Build(Frames& out, std::int64_t nowMillis, bool withClock);
  // Takes a Frames message of the other side. False when it contradicts what is known (frames
  // out of the window, acknowledgements of frames never sent): it is then ignored whole. Frames
  // after a gap (some before them are still to come again) are left for a later message.
  bool Receive(const Frames& in, std::int64_t nowMillis);
  // A round trip measured in the handshake, before play.
  void AddRttSample(double millis);
  // The longest of the recent round trips, or nothing before the first.
  std::optional<double> RecentRtt() const;
  std::uint32_t UnackedLocalFrames() const { return localEnd_ - peerAck_; }

  // --- Keeping the two sides' ticks in phase ---
  // A tick's frame was played: `waitedMillis` waited for it, or none. Learns how long before it
  // was needed the other side's input arrived.
  void NoteTickPlayed(std::uint32_t frame, std::int64_t nowMillis, double waitedMillis);
  // How many milliseconds this side should add to its tick now (0 .. 1) so that neither side's
  // input reaches the other just in time: the side whose input arrives with the smaller margin
  // is ahead and slows a little, until the margins are alike. Both sides running this meet in
  // the middle of what the delay allows.
  double PhaseCorrectionMillis() const;
  // This side's frames below this the other side holds.
  std::uint32_t PeerAcked() const { return peerAck_; }

 private:
  FrameInput& LocalSlot(std::uint32_t frame) { return local_[frame % kWindow]; }

  RiderId seat_;
  int delay_;
  FrameInput pending_;
  std::array<FrameInput, kWindow> local_{};
  std::array<FrameInput, kWindow> peer_{};
  std::array<std::uint8_t, kWindow> sends_{};         // messages that carried each local frame
  std::array<std::int64_t, kWindow> lastSentAt_{};  // ... and when the last one went
  std::array<std::int64_t, kWindow> peerArrivedAt_{};
  double slack_ = -1, peerSlack_ = -1;  // smoothed margins of arrival, in ms; -1 unknown
  std::uint32_t localEnd_ = 0;  // this side's frames below this are scheduled
  std::uint32_t reach_ = 0;     // ... and below this, had the window never held any back
  std::uint32_t peerAck_ = 0;   // ... and those below this the other side holds
  std::uint32_t peerEnd_ = 0;   // the other side's frames below this are received
  std::uint32_t played_ = 0;    // frames below this are played
  std::array<RoundEnd, kRoundRing> ownRounds_{};
  std::array<std::uint32_t, kRoundRing> ownRoundReach_{};  // reach_ when each round ended
  std::array<RoundEnd, kRoundRing> peerRounds_{};
  std::uint32_t ownRoundCount_ = 0, peerRoundAck_ = 0, peerRoundCount_ = 0;
  // The round trip: the other side's latest clock stamp and when it came.
  std::uint16_t lastPeerStamp_ = 0;
  std::int64_t lastPeerStampAt_ = -1;
  std::array<double, kRttSamples> rtt_{};
  int rttCount_ = 0, rttNext_ = 0;
};

}  // namespace zb::net
