// The network options: --host with or without its port, --join with an address, a port and a
// code, either of them through the match server with --server, and the one line for each mistake.
#include <gtest/gtest.h>

#include "cli/CommandLine.h"

namespace zb {
namespace {

// Runs the parser over a table of argument lists without a server. A row with an error text
// expects a refusal and compares nothing else, so the port and address columns of such rows are
// not checked.
TEST(NetOptions, ParsedWithTheirErrors) {
  struct Case {
    std::vector<std::string> args;
    NetRole net;
    // kDefaultNetPort where the arguments give no port; "game.example:6000" is split into the
    // address "game.example" and port 6000.
    int port;
    // The code is expected in capitals however it was typed: "k7qmzp" must come back as "K7QMZP".
    std::string address, code, error;  // error: a part of the line, or empty
  };
  // The port after --host is optional, so a following option such as --computer is not taken for
  // it, while "12ab" is refused whole rather than read as 12. The computer may steer red on the
  // hosting side, but not on the joining side, nor both riders.
  const Case cases[] = {
      {{"--host"}, NetRole::Host, kDefaultNetPort, "", "", ""},
      {{"--host", "5000"}, NetRole::Host, 5000, "", "", ""},
      {{"--host", "--computer", "red"}, NetRole::Host, kDefaultNetPort, "", "", ""},
      {{"--host", "70000"}, NetRole::Host, -1, "", "", "not a port number"},
      {{"--host", "12ab"}, NetRole::Host, -1, "", "", "not a port number"},
      {{"--join", "10.1.2.3", "k7qmzp"}, NetRole::Join, kDefaultNetPort, "10.1.2.3", "K7QMZP", ""},
      {{"--join", "game.example:6000", "K7QMZP"}, NetRole::Join, 6000, "game.example", "K7QMZP", ""},
      {{"--join", "10.1.2.3:0", "K7QMZP"}, NetRole::Join, -1, "", "", "not a port number"},
      {{"--join", "10.1.2.3"}, NetRole::Join, 0, "", "", "needs the host's address and the join code"},
      {{"--join", "10.1.2.3", "K7QMZ"}, NetRole::Join, 0, "", "", "not a join code"},
      {{"--join", "10.1.2.3", "K7QMZ0"}, NetRole::Join, 0, "", "", "not a join code"},  // 0 is not in it
      {{"--join", "a;b", "K7QMZP"}, NetRole::Join, 0, "", "", "not an address"},
      {{"--join", "::1", "K7QMZP"}, NetRole::Join, 0, "", "", "'::1' is an IPv6 address: network play takes IPv4"},
      {{"--join", "[fe80::1]:47474", "K7QMZP"}, NetRole::Join, 0, "", "", "is an IPv6 address"},
      {{"--join", "-h", "K7QMZP"}, NetRole::Join, 0, "", "", "not the option '-h'"},
      {{"--join", "-x.example", "K7QMZP"}, NetRole::Join, 0, "", "", "not the option '-x.example'"},
      {{"--join", "h", "K7QMZP", "--computer", "red"}, NetRole::Join, 0, "", "", "only this machine's rider"},
      {{"--host", "--computer", "both"}, NetRole::Host, 0, "", "", "only this machine's rider"},
      {{"--host", "--replay", "f"}, NetRole::Host, 0, "", "", "cannot go with --host"},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.args);
    // The rows have no names, so a failure message shows the joined arguments to tell which one
    // broke.
    std::string all;
    for (const std::string& a : c.args) all += a + " ";
    // The two kinds of row need separate checks: an empty text is found at position 0 of any
    // string, so find alone would let an unexpected error pass.
    if (!c.error.empty()) {
      EXPECT_NE(line.error.find(c.error), std::string::npos) << all << "-> " << line.error;
      continue;
    }
    EXPECT_EQ(line.error, "") << all;
    EXPECT_EQ(line.net, c.net) << all;
    EXPECT_EQ(line.port, c.port) << all;
    EXPECT_EQ(line.joinAddress, c.address) << all;
    EXPECT_EQ(line.joinCode, c.code) << all;
  }
}

// Through the match server: the server's address and port in joinAddress and port, the code the
// host printed split into the server's part and the game's.
TEST(NetOptions, ThroughTheServerWithTheirErrors) {
  // Local to this test, so it can share its name with the other table's struct; it adds the
  // server's part of the code.
  struct Case {
    std::vector<std::string> args;
    NetRole net;
    int port;
    // "0123456789K7QMZP" is split by length into ten characters for the server and six for the
    // game; one hyphen between them is optional.
    std::string address, serverCode, code, error;  // error: a part of the line, or empty
  };
  const Case cases[] = {
      {{"--host", "--server", "srv.example"}, NetRole::Host, kDefaultNetPort, "srv.example", "", "", ""},
      {{"--server", "10.0.0.5:6000", "--host"}, NetRole::Host, 6000, "10.0.0.5", "", "", ""},
      {{"--join", "abcdefghjk-k7qmzp", "--server", "s"}, NetRole::Join, kDefaultNetPort, "s", "ABCDEFGHJK", "K7QMZP", ""},
      {{"--server", "s:5000", "--join", "0123456789K7QMZP"}, NetRole::Join, 5000, "s", "0123456789", "K7QMZP", ""},
      {{"--join", "ABCDEFGHJK-K7QMZP", "--server", "s", "--computer", "green"}, NetRole::Join, kDefaultNetPort, "s",
       "ABCDEFGHJK", "K7QMZP", ""},
      {{"--join", "ABCDEFGHJK-K7QMZP"}, NetRole::Join, 0, "", "", "", "needs the host's address and the join code"},
      {{"--join", "ABCDEFGHIK-K7QMZP", "--server", "s"}, NetRole::Join, 0, "", "", "", "not a match server's code"},
      {{"--join", "ABCDEFGHJK-K7QMZ0", "--server", "s"}, NetRole::Join, 0, "", "", "", "not a match server's code"},
      {{"--join", "ABCDEFGHJK--K7QMZP", "--server", "s"}, NetRole::Join, 0, "", "", "", "not a match server's code"},
      {{"--join", "ABCDEFGHJK-K7QMZ", "--server", "s"}, NetRole::Join, 0, "", "", "", "not a match server's code"},
      {{"--join", "10.1.2.3", "K7QMZP", "--server", "s"}, NetRole::Join, 0, "", "", "", "joins the host directly"},
      {{"--host", "5000", "--server", "s"}, NetRole::Host, 0, "", "", "", "the port goes with the server's address"},
      {{"--server", "s"}, NetRole::None, 0, "", "", "", "--server needs --host or --join"},
      {{"--host", "--server"}, NetRole::Host, 0, "", "", "", "needs the match server's address"},
      {{"--host", "--server", "-x"}, NetRole::Host, 0, "", "", "", "not the option '-x'"},
      {{"--host", "--server", "::1"}, NetRole::Host, 0, "", "", "", "is an IPv6 address"},
      {{"--host", "--server", "s:99999"}, NetRole::Host, 0, "", "", "", "not a port number"},
      {{"--join", "ABCDEFGHJK-K7QMZP", "--server", "s", "--computer", "red"}, NetRole::Join, 0, "", "", "",
       "only this machine's rider"},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.args);
    std::string all;
    for (const std::string& a : c.args) all += a + " ";
    // As above, a refused row ends here, so the relay flag is expected only of accepted rows, all
    // of which name a server.
    if (!c.error.empty()) {
      EXPECT_NE(line.error.find(c.error), std::string::npos) << all << "-> " << line.error;
      continue;
    }
    EXPECT_EQ(line.error, "") << all;
    EXPECT_TRUE(line.relay) << all;
    EXPECT_EQ(line.net, c.net) << all;
    EXPECT_EQ(line.port, c.port) << all;
    EXPECT_EQ(line.joinAddress, c.address) << all;
    // Both code columns are empty in the hosting rows, because a code is given only with --join.
    EXPECT_EQ(line.serverCode, c.serverCode) << all;
    EXPECT_EQ(line.joinCode, c.code) << all;
  }
  // The direct table has no relay column, so these two lines check that joining or hosting without
  // --server leaves the flag off.
  EXPECT_FALSE(ParseCommandLine({"--join", "h", "K7QMZP"}).relay);
  EXPECT_FALSE(ParseCommandLine({"--host"}).relay);
}

}  // namespace
}  // namespace zb
