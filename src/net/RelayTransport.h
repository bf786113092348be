// The transport through the match server: one ENet connection to the server, which pairs this
// machine with the other player by the server's code and then carries each message to it
// unchanged. The other player appears as one peer: Connected when the server pairs them,
// Received for each message it relays, Disconnected when the server says the other player left
// or the server itself goes away. The messages stay sealed end to end, so the server in the
// middle can neither read nor forge them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "net/Transport.h"

namespace zb::net {

class RelayTransport final : public Transport {
 public:
  // Connects to the server at `address`:`port` and asks it for a match; `code` gets the code the
  // server gave it, for the other player. Null with `error` set (one line that names the server)
  // when the server cannot be reached within `timeoutMillis` or refuses.
  static std::unique_ptr<RelayTransport> Create(const std::string& address, std::uint16_t port,
                                                std::int64_t timeoutMillis, std::string& code, std::string& error);
  // Connects and joins the match waiting with `code`; the other player's Connected is the first
  // event. Null with `error` set as for Create.
  static std::unique_ptr<RelayTransport> Join(const std::string& address, std::uint16_t port, const std::string& code,
                                              std::int64_t timeoutMillis, std::string& error);
  ~RelayTransport() override;
  RelayTransport(const RelayTransport&) = delete;
  RelayTransport& operator=(const RelayTransport&) = delete;

  // Disconnected carries in `why` the line that says what ended the connection to the server
  // (which ends every match through it).
  bool Next(TransportEvent& event, int waitMillis) override;
  void Send(PeerId peer, std::span<const std::uint8_t> bytes, bool reliable) override;
  void Flush() override;
  void Disconnect(PeerId peer) override;
  void Drop(PeerId peer) override;
  TransportCounts Counts() const override;

  // "the match server at ADDRESS:PORT", for the lines a person reads.
  const std::string& ServerText() const;

  // The other player's peer.
  static constexpr PeerId kPartner = 0;
  // Silence from the server for this long ends the connection to it. It is shorter than the
  // session's own 10 s, so that a server gone without a word is named as such before the
  // session would blame the other player.
  static constexpr std::uint32_t kServerSilenceMillis = 7000;

  struct State;  // ENet's host, kept out of this header

 private:
  explicit RelayTransport(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace zb::net
