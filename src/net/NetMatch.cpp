// Setting up a match over ENet and telling the person how it goes.
#include "net/NetMatch.h"

#include <cstdio>
#include <random>

#include "net/EnetTransport.h"
#include "net/RelayTransport.h"

namespace zb::net {
namespace {

// Opens a match as host or joiner, either straight over UDP or through a match server, and runs
// the game on it. PlayNetworkMatch fills one NetSetup and one transport along one of four
// branches, and all four meet at a single NetSession, which `run` plays and Finish closes. A
// joiner completes its handshake before that session exists, while a host only prints the join
// command, because its session waits for the player itself. A failure before play is reported
// through the error line and returns kExitNoMatch without calling `run`.
constexpr std::int64_t kJoinTimeoutMillis = 5000;

// 1 .. 255 printable ASCII characters: nothing that could move a terminal's cursor or colour.
bool Printable(const char* text) {
  // Null and empty both count as unprintable, so JoinCommand moves on to its next choice.
  if (text == nullptr || *text == '\0') return false;
  std::size_t n = 0;
  for (const char* c = text; *c != '\0'; ++c, ++n) {
    // Bytes from 0x80 up fail whether char is signed (they are below 0x20) or unsigned (they are
    // above 0x7E). The 256th character has n == 255 and fails too.
    if (*c < 0x20 || *c > 0x7E || n >= 255) return false;
  }
  return true;
}

}  // namespace

std::string JoinCommand(const char* given, const char* argv0) {
  std::string name = Printable(given) ? given : Printable(argv0) ? argv0 : "zelbarrovantine";
  // A name made only of these characters means the same to a shell bare or quoted; a space, quote,
  // `$` or `~` leads to the quoting below.
  if (name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_./+-,:@%=") ==
      std::string::npos) {
    return name;
  }
  std::string quoted = "'";
  // Nothing can be escaped inside single quotes, so each quote closes the string, adds an escaped
  // quote and opens it again: it's becomes 'it'\''s'.
  for (const char c : name) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string RelayCode(const std::string& serverCode, const std::string& joinCode) {
  return serverCode + "-" + joinCode;
}

std::string MakeJoinCode() {
  static const char kAlphabet[] = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
  std::random_device device;
  // Both bounds are inclusive. The array has 31 characters and a terminating zero, so sizeof is 32
  // and the highest index is 30, the final 9.
  std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kAlphabet) - 2);
  std::string code;
  for (std::size_t i = 0; i < kJoinCodeBytes; ++i) code.push_back(kAlphabet[pick(device)]);
  return code;
}

int PlayNetworkMatch(const NetOptions& options, Host& inner, const std::function<void(const std::string&)>& caption,
                     const std::function<int(NetSession&)>& run, const std::function<void(NetSession&, int)>& after) {
  const std::string name = options.programName;
  NetLines lines;
  // A status goes to the window's title and stdout, a line to stdout alone, an error to the title
  // and stderr. These closures hold `name` and `caption` by reference, so they must not outlive
  // this call.
  lines.status = [&](const std::string& text) {
    if (caption) caption(text);
    std::printf("%s: %s\n", name.c_str(), text.c_str());
    std::fflush(stdout);
  };
  lines.line = [&](const std::string& text) {
    std::printf("%s: %s\n", name.c_str(), text.c_str());
    std::fflush(stdout);
  };
  lines.error = [&](const std::string& text) {
    if (caption) caption(text);
    std::fprintf(stderr, "%s: %s\n", name.c_str(), text.c_str());
  };

  NetSetup setup;
  setup.gameVersion = options.gameVersion;
  std::string error;
  std::unique_ptr<Transport> transport;
  const std::string serverTarget = options.address + ":" + std::to_string(options.port);
  if (options.relay && options.host) {
    setup.seat = RiderId::Red;
    setup.joinCode = options.joinCode.empty() ? MakeJoinCode() : options.joinCode;
    // Only a host picks the seed; the session passes it to the joiner in Welcome, so both games
    // start from the same one.
    setup.seed = inner.TimeOfDaySeed();
    std::string serverCode;
    transport = RelayTransport::Create(options.address, static_cast<std::uint16_t>(options.port), kJoinTimeoutMillis,
                                       serverCode, error);
    if (!transport) {
      lines.error(error);
      return kExitNoMatch;
    }
    lines.line("hosting a match through the match server at " + serverTarget +
               "; the other player joins with this command:");
    std::printf("  %s --join %s --server %s\n", options.joinCommand.c_str(),
                RelayCode(serverCode, setup.joinCode).c_str(), serverTarget.c_str());
    // Flushed because the host now waits for its player, and a piped stdout could otherwise hold
    // the command back.
    std::fflush(stdout);
  } else if (options.relay) {
    setup.seat = RiderId::Green;
    setup.joinCode = options.joinCode;
    lines.line("joining the match through the match server at " + serverTarget);
    auto relay = RelayTransport::Join(options.address, static_cast<std::uint16_t>(options.port), options.serverCode,
                                      kJoinTimeoutMillis, error);
    if (!relay) {
      lines.error(error);
      return kExitNoMatch;
    }
    // Read before the move below, which leaves `relay` empty.
    const std::string hostText = relay->ServerText();
    transport = std::move(relay);
    // Must succeed before the session is built: a Green session counts as started from its
    // constructor and never waits for admission.
    if (const std::optional<std::string> refused = JoinHandshake(*transport, setup, hostText, kJoinTimeoutMillis)) {
      lines.error(*refused);
      return kExitNoMatch;
    }
    setup.peerAddress = "the host through " + hostText;
    lines.status("playing with " + setup.peerAddress);
  } else if (options.host) {
    setup.seat = RiderId::Red;
    setup.joinCode = options.joinCode.empty() ? MakeJoinCode() : options.joinCode;
    setup.seed = inner.TimeOfDaySeed();
    transport = EnetTransport::Listen(static_cast<std::uint16_t>(options.port), error);
    if (!transport) {
      lines.error(error);
      return kExitNoMatch;
    }
    lines.line("hosting a match on UDP port " + std::to_string(options.port) +
               "; the other player joins with one of these commands:");
    for (const std::string& address : MachineAddresses()) {
      std::printf("  %s --join %s:%d %s\n", options.joinCommand.c_str(), address.c_str(), options.port,
                  setup.joinCode.c_str());
    }
    std::fflush(stdout);
  } else {
    setup.seat = RiderId::Green;
    setup.joinCode = options.joinCode;
    const std::string target = options.address + ":" + std::to_string(options.port);
    transport = EnetTransport::Connect(options.address, static_cast<std::uint16_t>(options.port), error);
    if (!transport) {
      lines.error(error);
      return kExitNoMatch;
    }
    lines.line("joining the match at " + target);
    if (const std::optional<std::string> refused = JoinHandshake(*transport, setup, target, kJoinTimeoutMillis)) {
      lines.error(*refused);
      return kExitNoMatch;
    }
    lines.status("playing with " + target);
  }
  // Declared after `transport`, so it is destroyed first: it keeps references to the transport and
  // to `inner`. It takes its own copy of `setup`, so later changes here would not reach it.
  NetSession session(inner, *transport, setup, lines);
  // `run` has to turn a ProgramExit into its return value: one that escaped would skip Finish, and
  // with it the Bye to the other side.
  const int code = run(session);
  session.Finish(code);
  if (const std::string ended = session.EndedByOtherPlayer(code); !ended.empty()) lines.line(ended);
  if (after) after(session, code);
  return code;
}

}  // namespace zb::net
