// Meeting the other machine before a match over the network: the host takes connections, lets
// in one player whose hello gives this game's version and proves it holds the join code, measures
// its round trip and welcomes it with the seed and the first delay, sealed by the match's key
// (MatchKey.h); the joiner says hello, answers the pings and takes the Welcome once its seal
// holds. Everything before the first frame, on both sides.
//
// Supports: refusing a wrong code, a different version and a third machine, with a Refusal the
// joiner prints and a line on the host's terminal; letting go of a connection that says nothing
// for a second (and of the older of two from one address), and of a player that does not answer
// its pings for 3 s; at most 8 connections that have not said hello yet; a line for each.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "net/Lockstep.h"
#include "net/MatchKey.h"
#include "net/Messages.h"
#include "net/Transport.h"

namespace zb::net {

struct NetSetup {
  RiderId seat = RiderId::Red;
  std::string gameVersion;
  std::string joinCode;    // the host's: what a joiner must prove it holds; the joiner's: the one given
  std::uint64_t seed = 0;  // the match's: the host's own, or the one its Welcome gave
  int delay = 1;           // the joiner's first delay, from the Welcome
  PeerId peer = -1;        // the joiner's: the host
  std::string peerAddress;
  MatchSeal seal;          // the match's messages, keyed at the meeting
};

// What the person reads. `status` goes to the window's caption and the terminal; `line` is one
// line for the terminal alone (standard output); `error` one line for standard error.
struct NetLines {
  std::function<void(const std::string&)> status;
  std::function<void(const std::string&)> line;
  std::function<void(const std::string&)> error;
};

// The host's door: every connection that is not its player passes through it, before the match
// and during it (a latecomer is refused as the match is full). It owns no loop: the session hands
// it each event and, while the host waits, looks at it once per turn, with the time in
// milliseconds of one steady clock.
class Admission {
 public:
  // `setup` gives this game's version and the join code; `lines.line` tells of each refusal.
  Admission(Transport& transport, NetSetup setup, NetLines lines);

  // A connection came that is not the player's: a stranger until it says hello, or refused when
  // the host has its player or is measuring one; beyond 8 strangers, dropped at once.
  void Connected(const TransportEvent& event, std::int64_t now);
  // A connection went: forgotten whether stranger or candidate.
  void Disconnected(PeerId peer);
  // The transport let go of a connection still being made: said on the terminal.
  void Refused(const TransportEvent& event);
  // A message from a connection that is not the player's: the candidate's pong, or a hello.
  void Received(const TransportEvent& event, const Message& message, std::int64_t now);

  struct Player {
    PeerId peer = -1;
    std::string address;
    std::vector<double> roundTrips;  // milliseconds, one per pong
    Nonce hostNonce{};               // this side's, for the Welcome
    MatchSeal seal;                  // keyed by both nonces: the Welcome goes sealed by it
  };
  // One turn of the host's wait: lets go of strangers silent for 1 s and of a candidate with no
  // pong after 3 s, pings the candidate (20 pings, 20 ms apart), and gives the player once its
  // round trip is measured: 20 pongs, or at least one once every ping went and 500 ms passed.
  // From then on every newcomer is refused as the match is full.
  std::optional<Player> Look(std::int64_t now);
  // Tells the player the match's seed and first delay, sealed: its game starts on this.
  void Welcome(Player& player, std::uint64_t seed, int delay);

 private:
  void RefuseStranger(PeerId peer, const std::string& address, RefusalReason reason, const std::string& why);
  void HandleHello(const TransportEvent& event, const Hello& hello, std::int64_t now);
  void SendMessage(PeerId peer, const Message& message, bool reliable);

  Transport& transport_;
  NetSetup setup_;
  NetLines lines_;
  bool started_ = false;  // the host has its player
  // The one whose hello was right, being measured, and connections that have not said hello yet.
  PeerId candidate_ = -1;
  std::string candidateAddress_;
  Nonce candidateNonce_{};
  std::int64_t candidateSince_ = 0;
  int pingsSent_ = 0;
  std::int64_t lastPing_ = 0;
  std::vector<double> pongs_;
  struct Stranger {
    PeerId peer;
    std::int64_t since;
    std::string address;
  };
  static constexpr int kMaxStrangers = 8;
  std::vector<Stranger> strangers_;
  std::vector<std::uint8_t> buffer_;
};

// The joiner's side of the handshake, before its game starts: says hello with a proof of
// setup.joinCode, answers the host's pings and takes its Welcome once sealed by the match's key
// (a Welcome that is not is ignored). On success fills setup.seed, delay, peer, peerAddress and
// seal; otherwise returns the one line to print. Gives up after `timeoutMillis`.
std::optional<std::string> JoinHandshake(Transport& transport, NetSetup& setup, const std::string& hostText,
                                         std::int64_t timeoutMillis);

}  // namespace zb::net
