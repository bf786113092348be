// A match over the network from the program's side: listening or connecting, the lines a person
// reads (the commands that join, the status, why it ended), the game run on the network host
// and the goodbye after it. Shared by the game binary and the headless peer of the tests.
#pragma once

#include <functional>
#include <string>

#include "net/NetSession.h"
#include "platform/Host.h"

namespace zb::net {

struct NetOptions {
  bool host = true;          // host (Red) or join (Green)
  int port = 0;              // the host's port, or the one joined (the match server's, through it)
  std::string address;       // joining: the host's address; through the match server: the server's
  bool relay = false;        // through the match server at address:port
  std::string serverCode;    // joining through the match server: the server's code
  std::string joinCode;      // joining: the code given; hosting: empty for a random one
  std::string gameVersion;
  std::string programName = "zelbarrovantine";
  // How the other player starts this program, in the commands the host prints (see JoinCommand).
  std::string joinCommand = "zelbarrovantine";
};

// The command to print for starting this program again, safe to paste into a shell: `given` (the
// name its launcher says it was started by, such as ./play) if it is printable, else `argv0`,
// else the installed name; in single quotes when it holds anything a shell would read apart.
std::string JoinCommand(const char* given, const char* argv0);

// The code the host of a match through the match server prints: the server's code, a dash and
// the game's join code. The joiner sends the server only the first part.
std::string RelayCode(const std::string& serverCode, const std::string& joinCode);

// A fresh join code: 6 characters of the join alphabet, from the system's random source.
std::string MakeJoinCode();

// Plays one match on `host`: `run` makes the machine, calls the session's Attach on its console,
// plays the game, calls Detach while the machine is still alive, and returns the exit code.
// `caption` shows a status in the window's title (may be empty). `after`, if set, sees the
// session once the game has ended. Returns the exit code.
int PlayNetworkMatch(const NetOptions& options, Host& host, const std::function<void(const std::string&)>& caption,
                     const std::function<int(NetSession&)>& run,
                     const std::function<void(NetSession&, int)>& after = {});

}  // namespace zb::net
