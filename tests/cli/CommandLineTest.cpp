// The desktop program's options: what each argument list gives, what is refused and how, and a
// usage text that names every option, every control and every exit code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/CommandLine.h"

namespace zb {
namespace {

struct Case {
  std::vector<std::string> args;
  bool help, version;
  ComputerRiders computer;
  bool error, unknown;
};

TEST(CommandLineTest, EachArgumentListGivesItsOptionsOrOneError) {
  using C = ComputerRiders;
  const Case cases[] = {
      {{}, false, false, C::None, false, false},
      {{"--help"}, true, false, C::None, false, false},
      {{"-h"}, true, false, C::None, false, false},
      {{"--version"}, false, true, C::None, false, false},
      {{"--computer", "red"}, false, false, C::Red, false, false},
      {{"--computer", "green"}, false, false, C::Green, false, false},
      {{"--computer=both"}, false, false, C::Both, false, false},
      {{"--computer=green", "--version"}, false, true, C::Green, false, false},
      // A wrong or missing value of a known option is an error, but not an unknown argument.
      {{"--computer"}, false, false, C::None, true, false},
      {{"--computer", "blue"}, false, false, C::None, true, false},
      {{"--computer="}, false, false, C::None, true, false},
      {{"--computer", "Red"}, false, false, C::None, true, false},
      // Anything else is unknown, also after a good option and also a bare word or a single dash.
      {{"--fullscreen"}, false, false, C::None, true, true},
      {{"--help", "extra"}, true, false, C::None, true, true},
      {{"-"}, false, false, C::None, true, true},
      {{"--HELP"}, false, false, C::None, true, true},
      {{""}, false, false, C::None, true, true},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += "[" + a + "]";
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.help, c.help) << shown;
    EXPECT_EQ(line.version, c.version) << shown;
    EXPECT_EQ(line.computer, c.computer) << shown;
    EXPECT_EQ(!line.error.empty(), c.error) << shown;
    EXPECT_EQ(line.unknownArgument, c.unknown) << shown;
    EXPECT_EQ(line.error.find('\n'), std::string::npos) << "one line: " << shown;
  }
}

TEST(CommandLineTest, MuteIsAnOptionOfItsOwn) {
  EXPECT_FALSE(ParseCommandLine({}).mute);
  const CommandLine line = ParseCommandLine({"--mute", "--computer", "both"});
  EXPECT_TRUE(line.mute);
  EXPECT_EQ(line.computer, ComputerRiders::Both);
  EXPECT_TRUE(line.error.empty());
  EXPECT_TRUE(ParseCommandLine({"--mute=yes"}).unknownArgument);
}

TEST(CommandLineTest, AnErrorNamesTheArgumentItRefuses) {
  EXPECT_NE(ParseCommandLine({"--frobnicate"}).error.find("'--frobnicate'"), std::string::npos);
  EXPECT_NE(ParseCommandLine({"--computer", "blue"}).error.find("'blue'"), std::string::npos);
  EXPECT_NE(UsageHint().find("--help"), std::string::npos);
}

// An argument's bytes reach the terminal only as printable text: control characters (a line
// break, an escape sequence that would clear the screen), C1 controls, invisible format marks
// and malformed UTF-8 show as \xNN; printable UTF-8 stays as it is.
TEST(CommandLineTest, ErrorsShowUnprintableBytesEscapedOnOneLine) {
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"\x1b[2J"}, "unknown argument: '\\x1b[2J'"},
      {{"a\nb\r"}, "unknown argument: 'a\\x0ab\\x0d'"},
      {{"tab\there\x7f"}, "unknown argument: 'tab\\x09here\\x7f'"},
      {{"gr\xc3\xbcn"}, "unknown argument: 'gr\xc3\xbcn'"},
      {{"\xc2\x9b" "2J"}, "unknown argument: '\\xc2\\x9b2J'"},
      {{"\xe2\x80\xae" "evil"}, "unknown argument: '\\xe2\\x80\\xaeevil'"},
      {{"\xff\xc3"}, "unknown argument: '\\xff\\xc3'"},
      {{"--computer=\x1b[31mred"}, "unknown rider for --computer: '\\x1b[31mred' (red, green or both)"},
      {{"--computer", "blue\n"}, "unknown rider for --computer: 'blue\\x0a' (red, green or both)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseCommandLine(c.args).error, c.error);
  }
  EXPECT_EQ(Printable("plain text, 100% [ok] \\ \xe2\x82\xac"), "plain text, 100% [ok] \\ \xe2\x82\xac");
}

TEST(CommandLineTest, UsageNamesEveryOptionControlAndExitCode) {
  const std::string usage = UsageText();
  ASSERT_FALSE(usage.empty());
  EXPECT_EQ(usage.back(), '\n');
  EXPECT_EQ(usage.rfind("Usage: zelbarrovantine", 0), 0u);
  for (const char* word : {"--computer", "--mute", "--help", "--version", "W, A, D, X", "arrow keys",
                           "game controllers", "Alt+Q", "Pause", "Ctrl+Break", "F11", "web browser",
                           "Exit codes", "  0 ", "  1 ", "  2 ", "  255 "}) {
    EXPECT_NE(usage.find(word), std::string::npos) << word;
  }
  // It fits a terminal of 80 columns without wrapping.
  std::size_t start = 0;
  while (start < usage.size()) {
    const std::size_t end = usage.find('\n', start);
    EXPECT_LT(end - start, 80u) << usage.substr(start, end - start);
    start = end + 1;
  }
}

}  // namespace
}  // namespace zb
