// Network play on the console's hooks: as the gate, it holds back every key this machine's host
// presses (keyboard, controllers, the computer rider) and sends it ahead through the lockstep; as
// the feed, it pushes both sides' keys into the queue at the agreed frame, Red's machine's first
// (the host rides Red), and gives the match's seed.
//
// Frames are the blocking steps of the game: each tick's pause and each look of a wait for a key;
// keys enter only there, never at a Poll step, so both games, and a record of either, see every
// key at the same step. A round's end (the first wait after a tick) carries the surface's
// checksum to the other side; a new input delay, chosen by the host from the round trip, takes
// effect only at a round's start, the first tick after a wait.
//
// Supports: the host's wait for its player at its first blocking step (the title on the screen),
// with every connection but the player's handed to its Admission, during the match too;
// "waiting for the other player" after half a second without its keys; the end after 10 seconds
// of silence, or of one wait while the other side talks but its game does not go on; the end of
// both games when one side's person leaves; keys pressed in a round's last ticks kept from its
// panel (the delay would bring them there); a difference ends both: a checksum at a round's end,
// or a round that ended on one side while the other's frames show its game went on. Each end is
// one line on standard error and an exit code of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/Admission.h"
#include "net/Lockstep.h"
#include "net/Messages.h"
#include "net/Transport.h"
#include "platform/Console.h"
#include "platform/Host.h"
#include "platform/InputHooks.h"

namespace zb::net {

// Exit codes of network play, beside the game's own (3 is a replay's).
constexpr int kExitNoMatch = 4;          // no match: unreachable, refused, another version
constexpr int kExitConnectionLost = 5;   // the other side fell silent for 10 s, or left
constexpr int kExitDisagreement = 6;     // the two games' surfaces differed at a round's end

constexpr std::int64_t kWaitingNoticeMillis = 500;
constexpr std::int64_t kSilenceLimitMillis = 10000;

// Figures of one match for the measuring script.
struct NetStats {
  std::vector<float> tickPeriodsMillis;  // between the starts of consecutive ticks
  std::vector<float> tickWaitsMillis;    // of each tick: time waited for the other side's keys
  int delayChosen = 0;                   // the first delay
  int delayLast = 0;
  // The transport's counts and the clock when play began (frame 0) and when the game ended.
  TransportCounts atStart, atEnd;
  std::int64_t startMillis = 0, endMillis = 0;
};

class NetSession final : public KeyGate, public KeyFeed {
 public:
  // `host` is the machine's host: the session keeps its window alive while it waits.
  NetSession(Host& host, Transport& transport, NetSetup setup, NetLines lines);

  // Becomes the gate and the feed of `console`, whose surface `screen` is checked at round ends.
  void Attach(Console& console, const Surface& screen);
  // The run on the attached console has ended (it is still alive): whether the person left (the
  // window closed, a signal: the run ended inside a host call) or the game ended by itself.
  void Detach();

  bool AdmitKey(KeyPress key) override;
  bool AdmitBreak() override;
  void FeedStep(std::uint64_t step, StepKind kind, Console& console) override;
  bool FeedSeed(std::uint64_t& seed) override {
    seed = setup_.seed;
    return true;
  }

  // After the run, with its exit code: tells the other side this game has ended and keeps
  // answering it for a moment, until it holds every frame this side played (not when it fell
  // silent or went: the match is over on this side when its line says so).
  void Finish(int code);
  // The other player ended the match (its Alt+Q or Ctrl-Break was the last one the game took
  // before it ended with `code`): the line to say so, or empty.
  std::string EndedByOtherPlayer(int code) const;

  // Every key that entered the game with its frame, as a digest: equal on both sides.
  std::uint64_t LogDigest() const { return digest_; }
  std::uint32_t FramesPlayed() const { return frame_; }
  const std::vector<std::uint32_t>& RoundChecksums() const { return roundChecksums_; }
  const NetStats& Stats() const { return stats_; }
  // Keeps the figures (off unless asked; they grow with the match).
  void KeepStats() { keepStats_ = true; }
  const Lockstep& Engine() const { return engine_; }
  TransportCounts Counts() const { return transport_.Counts(); }
  // The peer's seat, the address text.
  const std::string& PeerAddress() const { return setup_.peerAddress; }

 private:
  std::int64_t RealMillis() const;
  // Lets the host collect input and show the frame while the session waits.
  void KeepAlive();
  void AwaitPlayer();
  bool ServiceOne(int waitMillis);
  void Service(int waitMillis);
  void HandleMessage(const TransportEvent& event);
  void SendFrames(bool withClock);
  void SendMessage(PeerId peer, const Message& message, bool reliable);
  // Plays the blocking step just taken as the next frame: schedules this side's keys, waits for
  // the other side's, and pushes both into the game's queue.
  void PlayFrame(bool tick, Console& console);
  // Returns the milliseconds waited.
  double AwaitFrame();
  // Adds the lockstep's phase correction to this tick, servicing the network meanwhile.
  void KeepInPhase();
  void AwaitPeerRoundEnd(std::uint32_t round);
  void CheckAgreement();
  void EndWithError(int code, const std::string& text);
  void NoteWaiting(std::int64_t since, bool& announced);

  Host& host_;
  Transport& transport_;
  NetSetup setup_;
  NetLines lines_;
  Console* console_ = nullptr;
  const Surface* screen_ = nullptr;
  Lockstep engine_;
  bool started_ = false;  // the host has its player
  bool left_ = false;
  bool errored_ = false;
  int nextDelay_ = 0;
  // The host's: every connection but its player's (see Admission).
  Admission admission_;
  bool peerEnded_ = false, peerLeft_ = false;
  std::uint32_t peerFinalFrames_ = 0;
  int peerCode_ = 0;
  bool peerGone_ = false;
  std::string goneWhy_;  // the transport's line for the end of the connection, if it gave one
  bool peerLost_ = false;  // this side ended the match as the other fell silent or went
  // Before the host has its player: Alt+Q or Ctrl-Break asked to end the wait, with this code.
  int quitBeforeMatch_ = -1;
  // Which side's Alt+Q and Ctrl-Break entered the game last: 0 none, 1 this side, 2 the other.
  int lastQuitBy_ = 0, lastBreakBy_ = 0;
  std::uint32_t frame_ = 0;  // the next frame to play
  bool tickSinceWait_ = false;
  std::uint32_t roundsEnded_ = 0;
  std::uint32_t roundsChecked_ = 0;
  // Frames [lateFrom_, lateUntil_) carry keys pressed before the last round's end: not fed.
  std::uint32_t lateFrom_ = 0, lateUntil_ = 0;
  std::int64_t lastHeardMillis_ = 0;
  std::int64_t lastSentMillis_ = 0;
  double lastTickMillisExact_ = -1;
  int sends_ = 0;
  std::uint64_t digest_ = 1469598103934665603ull;
  std::vector<std::uint32_t> roundChecksums_;
  std::vector<std::uint8_t> buffer_;
  Frames outFrames_;
  TransportEvent event_;
  NetStats stats_;
  bool keepStats_ = false;
};

}  // namespace zb::net
