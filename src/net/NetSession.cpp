// Network play on the console's hooks: the host's wait for its player (its door is Admission),
// each frame's exchange, the round ends, and every way a match over the network ends.
#include "net/NetSession.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "net/Messages.h"
#include "net/RiderKeys.h"
#include "platform/ProgramExit.h"
#include "platform/Surface.h"
#include "replay/InputLog.h"
#include "replay/Recorder.h"

namespace zb::net {
namespace {

constexpr std::int64_t kResendMillis = 15;
constexpr int kClockEvery = 4;  // one message in so many carries the clocks
constexpr int kEventsPerService = 64;
constexpr std::int64_t kLingerMillis = 3000;

// One step of the 64-bit FNV-1a hash. The order of the bytes matters, so equal digests need the
// same keys fed in the same order.
std::uint64_t Fnv(std::uint64_t h, std::uint8_t byte) { return (h ^ byte) * 1099511628211ull; }

}  // namespace

NetSession::NetSession(Host& host, Transport& transport, NetSetup setup, NetLines lines)
    : host_(host), transport_(transport), setup_(std::move(setup)), lines_(std::move(lines)),
      engine_(setup_.seat, setup_.delay), admission_(transport_, setup_, lines_) {
  started_ = setup_.seat == RiderId::Green;  // the joiner starts its game with its host found
  lastHeardMillis_ = RealMillis();
  stats_.delayChosen = stats_.delayLast = engine_.Delay();
}

std::int64_t NetSession::RealMillis() const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Both are kept as plain pointers: the console must live until Detach, and the screen for as long
// as frames are played.
void NetSession::Attach(Console& console, const Surface& screen) {
  console_ = &console;
  screen_ = &screen;
  console.SetGate(this);
  console.SetFeed(this);
}

// Needs the console still alive. Without an Attach, or when called again, it does nothing.
void NetSession::Detach() {
  if (console_ == nullptr) return;
  // A run that ended inside a host call ended from outside the game: a closed window, a signal,
  // or this session's own end.
  if (console_->InsideStep()) left_ = true;
  console_->SetGate(nullptr);
  console_->SetFeed(nullptr);
  console_ = nullptr;
}

bool NetSession::AdmitKey(KeyPress key) {
  // While the host waits for its player its keys belong to no frame; Alt+Q ends the wait as it
  // ends the title, with the game's own exit code for it.
  if (!started_) {
    if (key == ExtendedKey(kScanAltQ)) quitBeforeMatch_ = 0;
    return false;
  }
  if (const std::optional<KeyPress> own = OwnRiderKey(setup_.seat, key)) engine_.AddLocalKey(*own);
  return false;  // it enters at the frame it is sent for, on both machines
}

bool NetSession::AdmitBreak() {
  if (!started_) {
    quitBeforeMatch_ = 255;  // Ctrl-Break (and Ctrl+C) at the title: the game's code for it
    return false;
  }
  engine_.AddLocalBreak();
  return false;
}

// The wait loops hold up the game, so they poll the host from here. An exit raised by the poll is
// noted as the person leaving, for the goodbye, and then passed on.
void NetSession::KeepAlive() {
  try {
    host_.Poll();
  } catch (const ProgramExit&) {
    left_ = true;
    throw;
  }
}

// A Poll step takes in what has arrived, without waiting or using up a frame. Every other step
// plays one frame, a Pause as a tick.
void NetSession::FeedStep(std::uint64_t, StepKind kind, Console& console) {
  if (kind == StepKind::Poll) {
    Service(0);
    return;
  }
  if (!started_) AwaitPlayer();
  if (kind == StepKind::Pause && keepStats_) {
    const double now = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    // A negative value stands for no earlier tick, so the first one records no period.
    if (lastTickMillisExact_ >= 0) stats_.tickPeriodsMillis.push_back(static_cast<float>(now - lastTickMillisExact_));
    lastTickMillisExact_ = now;
  }
  PlayFrame(kind == StepKind::Pause, console);
}

void NetSession::PlayFrame(bool tick, Console& console) {
  if (frame_ == 0) {
    stats_.atStart = transport_.Counts();
    stats_.startMillis = RealMillis();
  }
  const bool roundStart = tick && !tickSinceWait_ && roundsEnded_ > 0;
  const bool roundEnd = replay::IsRoundEnd(tick ? StepKind::Pause : StepKind::Wait, tickSinceWait_);
  if (roundStart) {
    // A round starts: both sides take the delay the host chose at the last round's end.
    const std::uint32_t last = roundsEnded_ - 1;
    if (setup_.seat == RiderId::Green) AwaitPeerRoundEnd(last);
    const std::optional<RoundEnd> hosts =
        setup_.seat == RiderId::Red ? std::optional<RoundEnd>(RoundEnd{last, 0, static_cast<std::uint8_t>(nextDelay_)})
                                 : engine_.PeerRoundEnd(last);
    if (hosts && hosts->nextDelay > 0) engine_.SetDelay(hosts->nextDelay);
    stats_.delayLast = engine_.Delay();
  }
  if (roundEnd) {
    // A round's end: the first wait after a tick, its panel on the surface.
    const std::uint32_t sum = replay::ScreenChecksum(*screen_);
    nextDelay_ = 0;
    if (setup_.seat == RiderId::Red) {
      const std::optional<double> rtt = engine_.RecentRtt();
      nextDelay_ = rtt ? ChooseDelay(*rtt) : engine_.Delay();
    }
    engine_.NoteRoundEnd(roundsEnded_, sum, nextDelay_);
    roundChecksums_.push_back(sum);
    ++roundsEnded_;
    // Keys scheduled up to this frame were pressed before the panel showed on their presser's
    // screen (in the round's last ticks), and the delay would carry them into its wait to end it
    // unseen: at one keyboard they went to play. They are dropped on both machines alike, since
    // both know this frame and the round's delay.
    lateFrom_ = frame_;
    lateUntil_ = frame_ + static_cast<std::uint32_t>(engine_.Delay()) + 1;
  }
  engine_.Schedule(frame_);
  SendFrames(false);
  if (tick) KeepInPhase();
  const double waited = AwaitFrame();
  if (tick) engine_.NoteTickPlayed(frame_, RealMillis(), waited);
  if (keepStats_ && tick) stats_.tickWaitsMillis.push_back(static_cast<float>(waited));
  const bool late = frame_ >= lateFrom_ && frame_ < lateUntil_;
  for (const RiderId seat : {RiderId::Red, RiderId::Green}) {
    const FrameInput& input = engine_.InputOf(seat, frame_);
    const int by = seat == setup_.seat ? 1 : 2;
    if (input.breakPressed) lastBreakBy_ = by;
    for (int k = 0; k < (late ? 0 : input.count); ++k) {
      const KeyPress key = input.keys[static_cast<std::size_t>(k)];
      if (key == ExtendedKey(kScanAltQ)) lastQuitBy_ = by;
      if (console.FeedKey(key)) {
        for (const std::uint8_t b : {static_cast<std::uint8_t>(frame_), static_cast<std::uint8_t>(frame_ >> 8),
                                     static_cast<std::uint8_t>(frame_ >> 16), key.character, key.scanCode}) {
          digest_ = Fnv(digest_, b);
        }
      }
    }
    if (input.breakPressed) {
      console.FeedBreak();
      digest_ = Fnv(Fnv(digest_, 0xFF), static_cast<std::uint8_t>(frame_));
    }
  }
  engine_.Played(frame_);
  ++frame_;
  CheckAgreement();
}

void NetSession::KeepInPhase() {
  const double extra = engine_.PhaseCorrectionMillis();
  if (extra <= 0) return;
  std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(extra));
  // Takes in what arrived during the sleep, so AwaitFrame may find the frame already there.
  Service(0);
}

void NetSession::NoteWaiting(std::int64_t since, bool& announced) {
  const std::int64_t now = RealMillis();
  if (!announced && now - since >= kWaitingNoticeMillis) {
    announced = true;
    lines_.status("waiting for the other player");
  }
  if (now - lastHeardMillis_ >= kSilenceLimitMillis) {
    EndWithError(kExitConnectionLost, "no word from the other player for 10 seconds: the match is over");
  }
  // Its messages come, but not what this side waits for: the two sides wait for each other.
  if (now - since >= kSilenceLimitMillis) {
    EndWithError(kExitConnectionLost, "the other player's game has not gone on for 10 seconds: the match is over");
  }
  if (peerEnded_ && peerLeft_ && peerCode_ == kExitDisagreement) {
    EndWithError(kExitDisagreement, "the other machine found that the two games differ: the match is stopped");
  }
  if (peerEnded_ && peerLeft_) EndWithError(kExitConnectionLost, "the other player left the match");
  if (peerGone_) {
    EndWithError(kExitConnectionLost, goneWhy_.empty() ? "the connection to the other player was lost" : goneWhy_);
  }
  if (now - lastSentMillis_ >= kResendMillis) SendFrames(false);
  KeepAlive();
}

// Returns the milliseconds spent waiting, 0 when the frame was ready at once.
double NetSession::AwaitFrame() {
  if (engine_.Ready(frame_)) return 0;
  const auto start = std::chrono::steady_clock::now();
  const std::int64_t since = RealMillis();
  bool announced = false;
  while (!engine_.Ready(frame_)) {
    // The other game ended by itself and all its frames are here, so no input for this one can
    // come. A final count of 500 means frames 0 to 499: waiting for frame 500 is hopeless, while a
    // missing 499 can still be sent again.
    if (peerEnded_ && !peerLeft_ && frame_ >= peerFinalFrames_ && engine_.PeerReceived() >= peerFinalFrames_) {
      EndWithError(kExitDisagreement, "the other game ended after frame " + std::to_string(peerFinalFrames_) +
                                          " and this one did not: the two games differ");
    }
    NoteWaiting(since, announced);
    Service(2);
    CheckAgreement();
  }
  if (announced) lines_.status("playing with " + setup_.peerAddress);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void NetSession::AwaitPeerRoundEnd(std::uint32_t round) {
  const std::int64_t since = RealMillis();
  bool announced = false;
  while (!engine_.PeerRoundEnd(round)) {
    NoteWaiting(since, announced);
    Service(2);
    // The other game may not end this round where this one did: it then waits for this side's
    // next frames as this side waits for its round's end.
    CheckAgreement();
  }
  if (announced) lines_.status("playing with " + setup_.peerAddress);
}

// Compares rounds in order and stops at the first one still pending, so the earliest round that
// differs is the one reported.
void NetSession::CheckAgreement() {
  while (roundsChecked_ < roundsEnded_) {
    const Lockstep::Agreement a = engine_.RoundAgreement(roundsChecked_);
    if (a == Lockstep::Agreement::Pending) return;
    if (a == Lockstep::Agreement::Differ) {
      const std::optional<RoundEnd> theirs = engine_.PeerRoundEnd(roundsChecked_);
      char text[160];
      // Without a round end from the other side there is no checksum to show: its game went on
      // where this one ended the round.
      if (theirs) {
        std::snprintf(text, sizeof text,
                      "the two games differ at the end of round %u (surface checksums %08x here, %08x there): "
                      "the match is stopped",
                      roundsChecked_ + 1, roundChecksums_[roundsChecked_], theirs->checksum);
      } else {
        std::snprintf(text, sizeof text,
                      "the two games differ at the end of round %u (it ended here and goes on there): "
                      "the match is stopped",
                      roundsChecked_ + 1);
      }
      EndWithError(kExitDisagreement, text);
    }
    ++roundsChecked_;
  }
}

void NetSession::EndWithError(int code, const std::string& text) {
  errored_ = true;
  peerLost_ = code == kExitConnectionLost;
  lines_.error(text);
  throw ProgramExit{code};
}

void NetSession::SendMessage(PeerId peer, const Message& message, bool reliable) {
  setup_.seal.Seal(message, buffer_);
  transport_.Send(peer, buffer_, reliable);
}

void NetSession::SendFrames(bool withClock) {
  // No player has been taken yet, so there is nobody to send to.
  if (setup_.peer < 0) return;
  const std::int64_t now = RealMillis();
  Message m;
  m.kind = MessageKind::Frames;
  // Clocks go with sends 0, 4, 8 and so on, or whenever the caller asks for them.
  engine_.Build(m.frames, now, withClock || sends_ % kClockEvery == 0);
  ++sends_;
  // Unreliable, because a later message repeats the frames not yet acknowledged.
  SendMessage(setup_.peer, m, false);
  transport_.Flush();
  lastSentMillis_ = now;
}

void NetSession::HandleMessage(const TransportEvent& event) {
  if (event.peer != setup_.peer) {
    const std::optional<Message> m = Decode(event.data);
    if (m && setup_.seat == RiderId::Red) admission_.Received(event, *m, RealMillis());
    return;
  }
  // From the player's address, only what its seal opens counts, even as a sign of life: anyone
  // can send datagrams that seem to come from there.
  const std::optional<Message> m = setup_.seal.Open(event.data);
  if (!m) return;
  lastHeardMillis_ = RealMillis();
  if (m->kind == MessageKind::Frames) {
    engine_.Receive(m->frames, lastHeardMillis_);
  } else if (m->kind == MessageKind::Bye) {
    peerEnded_ = true;
    peerLeft_ = m->bye.left;
    peerCode_ = m->bye.code;
    peerFinalFrames_ = m->bye.frames;
  }
}

bool NetSession::ServiceOne(int waitMillis) {
  if (!transport_.Next(event_, waitMillis)) return false;
  switch (event_.kind) {
    case TransportEvent::Kind::Connected:
      if (setup_.seat != RiderId::Red || event_.peer == setup_.peer) break;
      admission_.Connected(event_, RealMillis());
      break;
    case TransportEvent::Kind::Disconnected:
      if (event_.peer == setup_.peer) peerGone_ = true;
      if (goneWhy_.empty()) goneWhy_ = event_.why;
      admission_.Disconnected(event_.peer);
      break;
    case TransportEvent::Kind::Received:
      HandleMessage(event_);
      break;
    case TransportEvent::Kind::Refused:
      if (setup_.seat == RiderId::Red) admission_.Refused(event_);
      break;
  }
  return true;
}

void NetSession::Service(int waitMillis) {
  // Bounded work whatever arrives: a flood waits for the next call instead of holding a tick.
  if (!ServiceOne(waitMillis)) return;
  // Only the first call may wait; the others take what is already there, up to 64 events in all.
  for (int n = 1; n < kEventsPerService && ServiceOne(0); ++n) {
  }
}

void NetSession::AwaitPlayer() {
  lines_.status("waiting for a player to join");
  while (!started_) {
    KeepAlive();
    if (quitBeforeMatch_ >= 0) throw ProgramExit{quitBeforeMatch_};
    Service(5);
    // The transport itself has gone (the match server that was to bring the player): no match.
    if (!goneWhy_.empty()) EndWithError(kExitNoMatch, goneWhy_);
    std::optional<Admission::Player> player = admission_.Look(RealMillis());
    if (!player) continue;
    for (const double rtt : player->roundTrips) engine_.AddRttSample(rtt);
    engine_.SetDelay(ChooseDelay(*engine_.RecentRtt()));
    stats_.delayChosen = stats_.delayLast = engine_.Delay();
    setup_.peer = player->peer;
    setup_.peerAddress = player->address;
    admission_.Welcome(*player, setup_.seed, engine_.Delay());
    setup_.seal = player->seal;
    started_ = true;
    lastHeardMillis_ = RealMillis();
    lines_.status("playing with " + setup_.peerAddress);
  }
}

std::string NetSession::EndedByOtherPlayer(int code) const {
  if (code == 0 && lastQuitBy_ == 2) return "the other player ended the match (Alt+Q)";
  if (code == 255 && lastBreakBy_ == 2) return "the other player ended the match (Ctrl+Break)";
  return {};
}

void NetSession::Finish(int code) {
  stats_.atEnd = transport_.Counts();
  stats_.endMillis = RealMillis();
  if (setup_.peer < 0) return;
  Message bye;
  bye.kind = MessageKind::Bye;
  bye.bye.frames = frame_;
  bye.bye.code = static_cast<std::uint8_t>(code);
  bye.bye.left = left_ || errored_;
  SendMessage(setup_.peer, bye, true);
  SendFrames(true);
  // The other side may still miss some of the last frames: answer it until it holds them all;
  // unless it fell silent or went, and this side already said the match is over.
  const std::int64_t until = RealMillis() + (peerLost_ ? 0 : kLingerMillis);
  std::int64_t settled = -1;
  while (!peerGone_ && RealMillis() < until) {
    const std::int64_t now = RealMillis();
    if (engine_.PeerAcked() >= frame_ && settled < 0) settled = now;
    if (settled >= 0 && (peerEnded_ || now - settled > 300)) break;
    if (now - lastSentMillis_ >= kResendMillis) SendFrames(false);
    Service(2);
  }
  transport_.Disconnect(setup_.peer);
  transport_.Flush();
  for (int i = 0; i < 10 && ServiceOne(10); ++i) {
  }
}

}  // namespace zb::net
