// The match server's heart, with no network in it: the connections of both legs (ENet and
// WebSocket) as links, the lobby that pairs them by a code, the relay between the two players of
// a match, and the limits on all of it. The legs hand it what arrives and the time; it answers
// through the links. One thread: nothing here locks.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>

#include "lobby/Framing.h"
#include "server/Limits.h"

namespace zb::server {

using ClientId = std::uint64_t;

// One connection of a leg, as the hub sees it. Neither call may call back into the hub.
class Link {
 public:
  virtual ~Link() = default;
  // `reliable`: the sender asked for it to be resent until it arrives (ENet); a leg that is
  // reliable anyway (WebSocket) may let it be.
  virtual void Send(std::span<const std::uint8_t> bytes, bool reliable) = 0;
  // Ends the connection, telling the client why where the leg can; the hub forgets it first.
  virtual void Close(Reason reason) = 0;
};

class Hub {
 public:
  // `random` gives uniformly random 32-bit values (the system's random source in the server);
  // `log` takes one line an event.
  Hub(const Limits& limits, std::function<std::uint32_t()> random, std::function<void(const std::string&)> log);

  // A new connection from `address` (no port). Nullopt when it is over a limit: the leg closes it
  // with Reason::Full and tells the hub nothing more about it.
  std::optional<ClientId> Open(Link& link, const std::string& address, std::int64_t nowMillis);
  // A message from the client: its request, before it is paired; afterwards one for the other
  // player.
  void Receive(ClientId id, std::span<const std::uint8_t> bytes, bool reliable, std::int64_t nowMillis);
  // The connection ended from outside; its partner's connection is closed too. Unknown ids (a
  // link the hub closed itself) are let be.
  void Closed(ClientId id);
  // Closes what has waited too long: connections that never asked, codes nobody used, players
  // who went quiet. Call it about once a second.
  void Tick(std::int64_t nowMillis);
  // Closes every connection (Reason::Stopping).
  void Stop();
  // One line for the log, from a leg.
  void Log(const std::string& line) const { log_(line); }

  int Connections() const { return static_cast<int>(clients_.size()); }
  int Matches() const { return static_cast<int>(matches_.size()); }
  int Players() const { return players_; }  // connections in a match, waiting or paired

 private:
  enum class State { Hello, Waiting, Paired };
  struct Client {
    Link* link = nullptr;
    std::string address;
    State state = State::Hello;
    std::int64_t opened = 0, heard = 0;
    std::string code;  // the match it is in
    ClientId partner = 0;
    RateLimit rate;
    std::int64_t dropWindow = 0;
    int drops = 0;
  };
  struct Match {
    ClientId host = 0, joiner = 0;
    std::int64_t created = 0;
    std::uint64_t number = 0;  // for the log, which never shows the code
    std::string hostAddress;
  };
  struct Guesses {
    std::deque<std::int64_t> wrong;  // times of the last wrong codes, at most the limit
    std::int64_t blockedUntil = 0;
  };

  void Request(ClientId id, Client& client, std::span<const std::uint8_t> bytes, std::int64_t now);
  void Create(ClientId id, Client& client, std::int64_t now);
  void Join(ClientId id, Client& client, const std::string& code, std::int64_t now);
  void Refuse(ClientId id, Client& client, Reason reason);
  // Forgets the client and closes its link with `reason`; its partner (and its match) too.
  void Cut(ClientId id, Reason reason, Reason partnerReason = Reason::OtherLeft);
  void Forget(ClientId id);
  std::string MakeCode();

  Limits limits_;
  std::function<std::uint32_t()> random_;
  std::function<void(const std::string&)> log_;
  std::unordered_map<ClientId, Client> clients_;
  std::unordered_map<std::string, Match> matches_;
  std::unordered_map<std::string, int> perAddress_;         // open connections
  std::unordered_map<std::string, int> matchesPerAddress_;  // matches created and alive
  std::unordered_map<std::string, Guesses> guesses_;
  ClientId nextId_ = 1;
  std::uint64_t nextMatch_ = 1;
  int players_ = 0;
};

}  // namespace zb::server
