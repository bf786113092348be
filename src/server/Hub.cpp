// The lobby, the relay and the limits over the links of both legs.
#include "server/Hub.h"

#include <utility>

namespace zb::server {
namespace {

// Keeps the clients, the matches and the counts per address, and moves each client from Hello to
// Waiting or Paired by its first valid request. After pairing, a message goes straight to the
// partner's link. Endings meet in Forget, which takes the client, its match and its counts out
// together; Cut also closes the link and goes on to the partner. Since Cut and Refuse destroy the
// Client, a reference to it is dead once they return.
constexpr std::int64_t kMinuteMillis = 60'000;

// Removes the entry when it reaches zero, so the map holds just the addresses in use.
void Decrement(std::unordered_map<std::string, int>& counts, const std::string& key) {
  const auto it = counts.find(key);
  if (it != counts.end() && --it->second <= 0) counts.erase(it);
}

}  // namespace

Hub::Hub(const Limits& limits, std::function<std::uint32_t()> random, std::function<void(const std::string&)> log)
    : limits_(limits), random_(std::move(random)), log_(std::move(log)) {}

std::optional<ClientId> Hub::Open(Link& link, const std::string& address, std::int64_t nowMillis) {
  const auto count = perAddress_.find(address);
  if (Connections() >= limits_.connections ||
      (count != perAddress_.end() && count->second >= limits_.connectionsPerAddress)) {
    log_("refused a connection from " + address + ": too many connections");
    return std::nullopt;
  }
  // Ids start at 1 and are not reused, which leaves 0 free to mean no partner or no joiner.
  const ClientId id = nextId_++;
  Client client{.link = &link, .address = address, .opened = nowMillis, .heard = nowMillis, .code = {},
                .partner = 0, .rate = RateLimit(limits_.messagesPerSecond), .dropWindow = nowMillis, .drops = 0};
  clients_.emplace(id, std::move(client));
  ++perAddress_[address];
  return id;
}

void Hub::Receive(ClientId id, std::span<const std::uint8_t> bytes, bool reliable, std::int64_t nowMillis) {
  const auto it = clients_.find(id);
  if (it == clients_.end()) return;
  Client& client = it->second;
  // At the default limit 1200 bytes pass and 1201 end the connection. This comes before the rate
  // check, so such a message takes no token.
  if (bytes.size() > limits_.messageBytes) {
    log_("cut off " + client.address + ": a message of " + std::to_string(bytes.size()) + " bytes");
    Cut(id, Reason::Garbage);
    return;
  }
  if (!client.rate.Take(nowMillis)) {
    // A second's worth of messages over the rate within a second is a flood, not a burst.
    if (nowMillis - client.dropWindow >= 1000) {
      client.dropWindow = nowMillis;
      client.drops = 0;
    }
    // Messages over the rate are dropped silently at first. With a limit of 200, the 201st drop in
    // one window cuts the client off.
    if (++client.drops > limits_.messagesPerSecond) {
      log_("cut off " + client.address + ": too many messages");
      Cut(id, Reason::Flooding);
    }
    return;
  }
  switch (client.state) {
    case State::Hello: Request(id, client, bytes, nowMillis); return;
    // Leaves `heard` alone, so chatter from a waiting host cannot keep its code alive past
    // codeMillis.
    case State::Waiting: return;  // nobody to give it to yet
    case State::Paired: {
      // Only the sender's own messages count: a player who has gone quiet is found idle even while
      // the partner keeps sending.
      client.heard = nowMillis;
      const auto partner = clients_.find(client.partner);
      if (partner != clients_.end()) partner->second.link->Send(bytes, reliable);
      return;
    }
  }
}

void Hub::Request(ClientId id, Client& client, std::span<const std::uint8_t> bytes, std::int64_t now) {
  // The qualifier is needed because inside Hub the plain name means the method.
  const std::optional<server::Request> request = DecodeRequest(bytes);
  if (!request) {
    log_("refused " + client.address + ": not a request");
    // An answer longer than what came would make the server an amplifier for forged sources.
    if (bytes.size() >= kReplyBytes) {
      Refuse(id, client, Reason::Garbage);
    } else {
      Cut(id, Reason::Garbage);
    }
    return;
  }
  if (request->kind == RequestKind::Create) {
    Create(id, client, now);
  } else {
    Join(id, client, request->code, now);
  }
}

void Hub::Create(ClientId id, Client& client, std::int64_t now) {
  const auto count = matchesPerAddress_.find(client.address);
  if (Matches() >= limits_.matches ||
      (count != matchesPerAddress_.end() && count->second >= limits_.matchesPerAddress)) {
    log_("refused a match to " + client.address + ": too many matches");
    Refuse(id, client, Reason::Full);
    return;
  }
  std::string code = MakeCode();
  while (matches_.count(code) != 0) code = MakeCode();
  const std::uint64_t number = nextMatch_++;
  // The creator's address is kept in the match so that its count can be given back even when the
  // joiner is forgotten first.
  matches_.emplace(code, Match{.host = id, .created = now, .number = number, .hostAddress = client.address});
  ++matchesPerAddress_[client.address];
  client.state = State::Waiting;
  // Forget finds the match through this code.
  client.code = code;
  client.heard = now;
  ++players_;
  client.link->Send(EncodeReply({.kind = ReplyKind::Created, .code = code, .reason = Reason::None}), true);
  log_("match " + std::to_string(number) + " created by " + client.address);
}

void Hub::Join(ClientId id, Client& client, const std::string& code, std::int64_t now) {
  // Makes an entry even for a client that guesses right; Tick removes it when it holds neither
  // recent guesses nor a block.
  Guesses& guesses = guesses_[client.address];
  // During a block even a right code is refused.
  if (guesses.blockedUntil > now) {
    log_("refused " + client.address + ": still blocked for guessing codes");
    Refuse(id, client, Reason::Guessing);
    return;
  }
  const auto match = matches_.find(code);
  // A full match gets the same answer as an unknown code, so the reply does not reveal that the
  // code exists.
  if (match == matches_.end() || match->second.joiner != 0) {
    while (!guesses.wrong.empty() && guesses.wrong.front() <= now - kMinuteMillis) guesses.wrong.pop_front();
    guesses.wrong.push_back(now);
    // With a limit of 10, the tenth wrong code within a minute is still answered as wrong and
    // starts the block; the next try is refused as guessing. Clearing the list lets the count
    // start anew after the block.
    if (static_cast<int>(guesses.wrong.size()) >= limits_.wrongCodesPerMinute) {
      guesses.wrong.clear();
      guesses.blockedUntil = now + limits_.guessBlockMillis;
      log_("blocked " + client.address + " for guessing codes");
    }
    log_("refused " + client.address + ": " + ReasonText(Reason::WrongCode));
    Refuse(id, client, Reason::WrongCode);
    return;
  }
  // The host is present, because Forget removes a match together with whichever of its players
  // goes first.
  Client& host = clients_.at(match->second.host);
  match->second.joiner = id;
  client.state = host.state = State::Paired;
  client.code = code;
  // The partners point at each other, so an ending can be passed on from either side.
  client.partner = match->second.host;
  host.partner = id;
  client.heard = host.heard = now;
  ++players_;
  const std::vector<std::uint8_t> paired = EncodeReply({.kind = ReplyKind::Paired, .code = {}, .reason = Reason::None});
  host.link->Send(paired, true);
  client.link->Send(paired, true);
  log_("match " + std::to_string(match->second.number) + " joined by " + client.address);
}

void Hub::Refuse(ClientId id, Client& client, Reason reason) {
  // Must precede Cut, which closes the link.
  client.link->Send(EncodeReply({.kind = ReplyKind::Refused, .code = {}, .reason = reason}), true);
  Cut(id, reason);
}

// Unlike Cut, does not touch the client's own link, which the leg may already have destroyed.
void Hub::Closed(ClientId id) {
  const auto it = clients_.find(id);
  if (it == clients_.end()) return;
  const ClientId partner = it->second.partner;
  log_("connection from " + it->second.address + " ended");
  Forget(id);
  if (partner != 0) Cut(partner, Reason::OtherLeft);
}

void Hub::Cut(ClientId id, Reason reason, Reason partnerReason) {
  const auto it = clients_.find(id);
  if (it == clients_.end()) return;
  Link* link = it->second.link;
  const ClientId partner = it->second.partner;
  // Forgetting before going on to the partner ends the recursion: cutting A cuts B, whose call for
  // A finds nothing and returns. The link and partner are copied above because this destroys the
  // client.
  Forget(id);
  link->Close(reason);
  if (partner != 0) Cut(partner, partnerReason, partnerReason);
}

void Hub::Forget(ClientId id) {
  const auto it = clients_.find(id);
  if (it == clients_.end()) return;
  Client& client = it->second;
  // Both a waiting host and a paired player were counted when they left Hello.
  if (client.state != State::Hello) --players_;
  if (!client.code.empty()) {
    const auto match = matches_.find(client.code);
    // The second player of a pair finds the match already gone, so it is counted down once.
    if (match != matches_.end()) {
      log_("match " + std::to_string(match->second.number) + " ended");
      Decrement(matchesPerAddress_, match->second.hostAddress);
      matches_.erase(match);
    }
  }
  Decrement(perAddress_, client.address);
  clients_.erase(it);
}

void Hub::Tick(std::int64_t nowMillis) {
  // Collected first, as Cut erases clients, partners included, and would upset a loop over the
  // map.
  std::vector<std::pair<ClientId, Reason>> late;
  for (const auto& [id, client] : clients_) {
    if ((client.state == State::Hello && nowMillis - client.opened >= limits_.helloMillis) ||
        (client.state == State::Waiting && nowMillis - client.heard >= limits_.codeMillis)) {
      late.emplace_back(id, Reason::Expired);
    } else if (client.state == State::Paired && nowMillis - client.heard >= limits_.idleMillis) {
      late.emplace_back(id, Reason::Idle);
    }
  }
  for (const auto& [id, reason] : late) {
    const auto it = clients_.find(id);
    if (it == clients_.end()) continue;  // went with its partner
    log_("closed " + it->second.address + ": " + ReasonText(reason));
    Cut(id, reason);
  }
  for (auto it = guesses_.begin(); it != guesses_.end();) {
    Guesses& g = it->second;
    while (!g.wrong.empty() && g.wrong.front() <= nowMillis - kMinuteMillis) g.wrong.pop_front();
    // An entry stays while its block runs, though its list is empty; otherwise the block would be
    // lost.
    it = g.wrong.empty() && g.blockedUntil <= nowMillis ? guesses_.erase(it) : std::next(it);
  }
}

// Starts from the front again each time, since one Cut may remove two clients. Both partners are
// told Stopping rather than that the other left.
void Hub::Stop() {
  while (!clients_.empty()) Cut(clients_.begin()->first, Reason::Stopping, Reason::Stopping);
}

std::string Hub::MakeCode() {
  std::string code;
  // 32 letters: five bits of each random value, with no bias.
  for (std::size_t i = 0; i < kCodeLetters; ++i) code.push_back(kCodeAlphabet[random_() & 31U]);
  return code;
}

}  // namespace zb::server
