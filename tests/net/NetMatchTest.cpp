// The command the host prints for joining: the name this program was started by, safe to paste.
#include <gtest/gtest.h>

#include "net/NetMatch.h"

namespace zb::net {
namespace {

TEST(NetMatch, TheJoinCommandIsHowThisProgramWasStartedSafeToPaste) {
  const struct {
    const char* given;
    const char* argv0;
    const char* printed;
  } cases[] = {
      {"./play", "build/play/zelbarrovantine", "./play"},
      {nullptr, "build/play/zelbarrovantine", "build/play/zelbarrovantine"},
      {"", "/usr/games/zelbarrovantine", "/usr/games/zelbarrovantine"},
      {"/home/my games/play", "x", "'/home/my games/play'"},
      {"it's", "x", "'it'\\''s'"},
      {"./play\x1b[2J", "./zb", "./zb"},  // a terminal's escape is never printed
      {"a;rm -rf x", "x", "'a;rm -rf x'"},
      {nullptr, nullptr, "zelbarrovantine"},
      {"\t", "\n", "zelbarrovantine"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JoinCommand(c.given, c.argv0), c.printed) << (c.given != nullptr ? c.given : "(none)");
  }
}

}  // namespace
}  // namespace zb::net
