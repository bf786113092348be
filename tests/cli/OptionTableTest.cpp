// The option table against what is made from it and what must agree with it: the usage of a
// build with and without network play, the manual's list, the committed fuzz dictionary and the
// names the page reads from its address.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "cli/CommandLine.h"
#include "cli/Options.h"

namespace zb {
namespace {

std::string ReadSource(const std::string& path) {
  std::ifstream file(std::string(ZB_SOURCE_DIR) + "/" + path, std::ios::binary);
  EXPECT_TRUE(file) << path;
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Without network play the help and the manual say nothing of --host and --join, though the
// program still reads them (and then says that this build cannot play over a network).
TEST(OptionTable, NetworkOptionsShowOnlyInABuildWithNetworkPlay) {
  for (const bool network : {false, true}) {
    const std::string usage = UsageTextFor(network);
    const std::string manual = ManualOptions(network);
    for (const char* name : {"--host", "--join"}) {
      EXPECT_EQ(usage.find(name) != std::string::npos, network) << name << " network " << network;
    }
    for (const char* tag : {"\\-\\-host", "\\-\\-join"}) {
      EXPECT_EQ(manual.find(tag) != std::string::npos, network) << tag << " network " << network;
    }
    EXPECT_NE(usage.find("--computer red|green|both"), std::string::npos);
  }
  EXPECT_EQ(UsageText(), UsageTextFor(BuildHasNetwork()));
  EXPECT_EQ(ParseCommandLine({"--host"}).net, NetRole::Host);
  EXPECT_EQ(ParseCommandLine({"--join", "h", "K7QMZP"}).net, NetRole::Join);
}

// The synopsis at the top of --help is written by hand: every option the build shows is in it.
TEST(OptionTable, TheSynopsisNamesEveryOptionShown) {
  for (const bool network : {false, true}) {
    const std::string usage = UsageTextFor(network);
    const std::string synopsis = usage.substr(0, usage.find("\n\n"));
    for (const Option& option : OptionTable()) {
      if (!Listed(option, network)) continue;
      EXPECT_NE(synopsis.find(std::string(option.name) + (option.takes == Takes::Nothing ? "]" : " ")),
                std::string::npos)
          << option.name << " network " << network;
    }
  }
}

// Only an option of one value takes it after an equals sign; the page's own options are not the
// desktop program's.
TEST(OptionTable, OnlyAnOptionOfOneValueTakesItAfterAnEqualsSign) {
  for (const char* arg : {"--mute=yes", "--help=1", "-h=1", "--version=", "--host=5000", "--join=h",
                          "--seed", "--seed=3", "--computerred", "--record-x"}) {
    EXPECT_TRUE(ParseCommandLine({arg}).unknownArgument) << arg;
  }
  const CommandLine line = ParseCommandLine({"--record=-x", "--speed"});
  EXPECT_EQ(line.error, "option --speed needs a speed: 2, 4 or max");
  EXPECT_EQ(ParseCommandLine({"--record=--mute"}).recordPath, "--mute");
}

TEST(OptionTable, TheCommittedFuzzDictionaryIsTheTables) {
  EXPECT_EQ(ReadSource("fuzz/corpus/options.dict"), FuzzDictionary())
      << "write it again: zb_options dict fuzz/corpus/options.dict";
}

// The names the page reads from its address (?computer=red, ?mute) are the table's names of the
// options the page has, and the page reads every one of them.
TEST(OptionTable, ThePageReadsTheTablesNamesFromItsAddress) {
  std::set<std::string> table;
  for (const Option& option : OptionTable()) {
    if (option.page) table.emplace(option.PageName());
  }
  std::set<std::string> page;
  const std::filesystem::path folder = std::filesystem::path(ZB_SOURCE_DIR) / "src/hosts/web/page";
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".js" && ext != ".html") continue;
    const std::string text = ReadSource("src/hosts/web/page/" + entry.path().filename().string());
    for (const std::string call : {".get('", ".getAll('", ".has('", ".set('", ".delete('"}) {
      for (std::size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + 1)) {
        const std::size_t from = at + call.size(), to = text.find('\'', from);
        if (to != std::string::npos) page.insert(text.substr(from, to - from));
      }
    }
  }
  ASSERT_FALSE(page.empty()) << folder;
  EXPECT_EQ(page, table);
}

}  // namespace
}  // namespace zb
