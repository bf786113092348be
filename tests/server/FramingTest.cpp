// The server's own messages and inputs: requests and replies read back exactly and nothing else
// is taken; the options, the files a request may name and the origins a WebSocket may come from.
#include <gtest/gtest.h>

#include "lobby/Framing.h"
#include "server/ServerOptions.h"
#include "server/WebLeg.h"

namespace zb::server {
namespace {

// Checks the byte form of the lobby's requests and replies, then the rules for what a web client
// or a command line may ask for. The tests call free functions directly, with no sockets and no
// state carried from one test to the next. Bad input shows in the return value: the decoders and
// ParseServerOptions give an empty result, the latter with a text in error, and FileFor gives an
// empty path.
TEST(Framing, RequestsAndRepliesRoundTripAndDamageIsRefused) {
  const std::vector<std::uint8_t> join = EncodeRequest({.kind = RequestKind::Join, .code = "0123456789"});
  ASSERT_EQ(join.size(), kRequestBytes);
  EXPECT_EQ(DecodeRequest(join)->code, "0123456789");
  EXPECT_EQ(DecodeRequest(EncodeRequest({.kind = RequestKind::Create, .code = {}}))->kind, RequestKind::Create);
  const std::vector<std::uint8_t> created = EncodeReply({.kind = ReplyKind::Created, .code = "ABCDEFGHJK", .reason = {}});
  EXPECT_LE(2 * created.size(), kRequestBytes);  // Created then Paired: never more than was asked
  EXPECT_EQ(DecodeReply(created)->code, "ABCDEFGHJK");
  EXPECT_EQ(DecodeReply(EncodeReply({.kind = ReplyKind::Refused, .code = {}, .reason = Reason::Guessing}))->reason,
            Reason::Guessing);

  // One byte is changed in an otherwise valid join, so that only the named rule can refuse it. The
  // ten characters of the code start at byte 5, which puts the NUL at 7 among good characters;
  // byte 31 lies well behind the code.
  struct Damage { const char* what; std::size_t at; std::uint8_t value; };
  for (const Damage& d : {Damage{"magic", 0, 'X'}, Damage{"version", 3, 9}, Damage{"kind", 4, 7},
                          Damage{"a look-alike letter", 5, 'O'}, Damage{"lower case", 6, 'a'},
                          Damage{"a NUL in the code", 7, 0}, Damage{"padding", 31, 1}}) {
    std::vector<std::uint8_t> bad = join;
    bad[d.at] = d.value;
    EXPECT_FALSE(DecodeRequest(bad)) << d.what;
  }
  // The length must match exactly: a whole valid join with one byte after it is refused, and so is
  // one cut a byte short.
  std::vector<std::uint8_t> longer = join;
  longer.push_back(0);
  EXPECT_FALSE(DecodeRequest(longer));
  EXPECT_FALSE(DecodeRequest(std::span(join).first(kRequestBytes - 1)));
  std::vector<std::uint8_t> refused = EncodeReply({.kind = ReplyKind::Refused, .code = {}, .reason = Reason::Idle});
  refused[5] = 200;
  EXPECT_FALSE(DecodeReply(refused));
}

TEST(WebInput, FilesOnlyInsideTheDirectoryAndOriginsOnlyAllowedOnes) {
  const std::filesystem::path root = "/srv/web";
  struct Case { const char* target; const char* file; };
  // An empty file means refused. The query is dropped before the lookup, and %2e is refused, not
  // decoded. The double slash matters because joining an absolute path to root with
  // std::filesystem would replace root.
  for (const Case& c : {Case{"/", "/srv/web/index.html"}, Case{"/index.js?v=2", "/srv/web/index.js"},
                        Case{"/a/b.png", "/srv/web/a/b.png"}, Case{"/../etc/passwd", ""}, Case{"/a/../../x", ""},
                        Case{"/.git/config", ""}, Case{"//etc/passwd", ""}, Case{"/a\\b", ""},
                        Case{"/%2e%2e/x", ""}, Case{"relative", ""}, Case{"", ""}}) {
    EXPECT_EQ(FileFor(root, c.target).string(), c.file) << c.target;
  }
  EXPECT_TRUE(FileFor("", "/index.html").empty());

  EXPECT_TRUE(OriginAllowed("", "game.example:47474", {}));  // no page
  EXPECT_TRUE(OriginAllowed("https://game.example:47474", "game.example:47474", {}));
  EXPECT_FALSE(OriginAllowed("https://evil.example", "game.example:47474", {}));
  EXPECT_FALSE(OriginAllowed("https://evil.example", "", {}));
  // A list of origins takes the place of the comparison with the host: the first call passes
  // though the host differs, and the next fails though its origin names the very host x:1.
  EXPECT_TRUE(OriginAllowed("https://game.example", "x:1", {"https://game.example"}));
  EXPECT_FALSE(OriginAllowed("http://x:1", "x:1", {"https://game.example"}));
}

TEST(ServerOptions, ValuesAreCheckedAndDefaultsAreSafe) {
  std::string error;
  const auto defaults = ParseServerOptions({}, error);
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->port, 47474);
  EXPECT_EQ(defaults->limits.messageBytes, 1200U);
  EXPECT_EQ(defaults->address, "");  // every address
  const auto set = ParseServerOptions({"--port", "5000", "--rate=100", "--origin", "https://a.example",
                                       "--idle-seconds", "5", "--web", "/srv", "--address", "127.0.0.1"}, error);
  ASSERT_TRUE(set) << error;
  EXPECT_EQ(set->port, 5000);
  EXPECT_EQ(set->limits.messagesPerSecond, 100);
  // The option is given in seconds but kept in milliseconds, so 5 becomes 5000.
  EXPECT_EQ(set->limits.idleMillis, 5000);
  EXPECT_EQ(set->web.origins, std::vector<std::string>{"https://a.example"});
  EXPECT_EQ(set->address, "127.0.0.1");
  // Port 65536 is one past the 16-bit range. An address must be four full decimal parts, so the
  // short form 127.1, a host name, IPv6 and a trailing space are all refused.
  for (const std::vector<std::string>& bad :
       {std::vector<std::string>{"--port", "0"}, {"--port", "65536"}, {"--port"}, {"--rate", "-1"},
        {"--rate", "1e3"}, {"--origin", "a.example"}, {"--help=yes"}, {"--bogus"}, {"--web", ""},
        {"--address", ""}, {"--address", "localhost"}, {"--address", "127.1"}, {"--address", "::1"},
        {"--address", "256.0.0.1"}, {"--address", "127.0.0.1 "}}) {
    EXPECT_FALSE(ParseServerOptions(bad, error)) << bad[0];
    EXPECT_FALSE(error.empty());
  }
  EXPECT_NE(ServerUsage().find("--connections-per-address"), std::string::npos);
}

}  // namespace
}  // namespace zb::server
