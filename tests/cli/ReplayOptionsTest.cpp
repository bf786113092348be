// The replay options of the command line: their forms, their values and what cannot go together.
#include <gtest/gtest.h>

#include "cli/CommandLine.h"

namespace zb {
namespace {

// Parses each row's arguments and checks the error first, then, for rows that expect none, the two
// paths and the speed. After the table it looks for two fragments in the usage text, which depend
// on no row.
TEST(ReplayOptions, ParsedWithTheirErrors) {
  struct ReplayCase {
    std::vector<std::string> args;
    std::string record, replay;
    int speed;
    const char* error;  // the start of the error, or "" for none
  };
  // Speed is 1 when not given and 0 for "max". A file name that begins with a dash is refused as a
  // separate argument but accepted after "=" or behind "./", as the --mute rows show.
  const ReplayCase cases[] = {
      {{"--record", "a.zbr"}, "a.zbr", "", 1, ""},
      {{"--record=a.zbr", "--computer", "both"}, "a.zbr", "", 1, ""},
      {{"--replay", "b.zbr", "--speed", "4"}, "", "b.zbr", 4, ""},
      {{"--speed=max", "--replay=b.zbr"}, "", "b.zbr", 0, ""},
      {{"--replay", "b.zbr", "--speed", "2"}, "", "b.zbr", 2, ""},
      {{"--record"}, "", "", 1, "option --record needs a file"},
      {{"--record="}, "", "", 1, "option --record needs a file"},
      {{"--record", "--mute"}, "", "", 1, "option --record needs a file, not the option '--mute' (a file of that name: ./--mute)"},
      {{"--replay", "--computer=red"}, "", "", 1, "option --replay needs a file, not the option '--computer=red'"},
      {{"--replay", "-h"}, "", "", 1, "option --replay needs a file, not the option '-h'"},
      {{"--record=--mute"}, "--mute", "", 1, ""},
      {{"--replay", "./--mute"}, "", "./--mute", 1, ""},
      {{"--replay", "b.zbr", "--speed", "3"}, "", "b.zbr", 1, "unknown speed for --speed: '3'"},
      {{"--speed", "2"}, "", "", 2, "--speed needs --replay"},
      {{"--replay", "b.zbr", "--record", "a.zbr"}, "a.zbr", "b.zbr", 1, "--record and --replay cannot"},
      {{"--replay", "b.zbr", "--computer", "red"}, "", "b.zbr", 1, "--computer cannot be used with --replay"},
  };
  for (const ReplayCase& c : cases) {
    SCOPED_TRACE(c.args[0]);
    const CommandLine line = ParseCommandLine(c.args);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // the row's text must open the error, and more may follow.
    EXPECT_EQ(line.error.rfind(c.error, 0), 0u) << line.error;
    // An empty prefix matches every string, so rows without an error still need the emptiness
    // check below.
    if (*c.error != '\0') continue;
    EXPECT_TRUE(line.error.empty()) << line.error;
    EXPECT_EQ(line.recordPath, c.record);
    EXPECT_EQ(line.replayPath, c.replay);
    EXPECT_EQ(line.replaySpeed, c.speed);
  }
  EXPECT_NE(UsageText().find("  3 "), std::string::npos);
  EXPECT_NE(UsageText().find("--replay FILE"), std::string::npos);
}

}  // namespace
}  // namespace zb
