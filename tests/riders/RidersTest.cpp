// The rider table read back: every key steers its own rider in its own heading, in either case
// for letters, no key steers both riders, and everything else steers nobody.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "riders/Riders.h"

namespace zb {
namespace {

TEST(RiderTable, EveryKeySteersItsRiderAndHeadingAndNoKeySteersBoth) {
  std::set<std::pair<int, int>> seen;
  for (const RiderId rider : kRiderIds) {
    for (const Heading heading : kHeadings) {
      const KeyPress key = KeyFor(rider, heading);
      SCOPED_TRACE(std::string(RiderName(rider)) + " " + std::to_string(static_cast<int>(heading)));
      EXPECT_EQ(SteeredBy(key), (Steer{rider, heading}));
      EXPECT_TRUE(seen.insert({key.character, key.scanCode}).second) << "a key of two riders or headings";
      if (key.character != 0) {
        // A letter in lower case, and its capital steers the same; its scan code plays no part.
        EXPECT_TRUE(key.character >= 'a' && key.character <= 'z');
        EXPECT_EQ(std::string(KeysOf(rider).keyNames[HeadingIndex(heading)]), std::string(1, char(key.character - 32)));
        EXPECT_EQ(SteeredBy(KeyPress{static_cast<std::uint8_t>(key.character - 32), 17}), (Steer{rider, heading}));
        EXPECT_EQ(SteeredByScanCode(key.character), std::nullopt) << "read as a scan code it is no arrow";
      } else {
        EXPECT_EQ(SteeredByCharacter(key.scanCode), std::nullopt) << "read as a character it is no letter";
      }
    }
  }
  // The keys as the players know them: Red on the arrows, Green on W X A D.
  EXPECT_EQ(KeyFor(RiderId::Red, Heading::Up), ExtendedKey(kScanUp));
  EXPECT_EQ(KeyFor(RiderId::Red, Heading::Right), ExtendedKey(kScanRight));
  EXPECT_EQ(KeyFor(RiderId::Green, Heading::Down), CharKey('x'));
  EXPECT_EQ(KeyFor(RiderId::Green, Heading::Left), CharKey('a'));
}

TEST(RiderTable, EveryOtherCodeSteersNobody) {
  int steering = 0;
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<std::uint8_t>(code);
    steering += SteeredByCharacter(c) ? 1 : 0;
    steering += SteeredByScanCode(c) ? 1 : 0;
  }
  EXPECT_EQ(steering, 12);  // four arrows, and four letters in two cases
  EXPECT_EQ(SteeredBy(ExtendedKey('w')), std::nullopt);  // Ctrl+Home's scan code is no letter here
  EXPECT_EQ(SteeredBy(CharKey('H')), std::nullopt);      // nor Up's scan code, as a character
  EXPECT_EQ(KeyFor(RiderId::Red, static_cast<Heading>(0)), (KeyPress{0, 0}));
}

TEST(RiderTable, HeadingsIndexAndReverseInTheGamesOrder) {
  for (std::size_t i = 0; i < kHeadingCount; ++i) {
    const Heading heading = kHeadings[i];
    EXPECT_EQ(HeadingIndex(heading), i);
    EXPECT_EQ(static_cast<int>(heading), static_cast<int>(i) + 1);  // the game's 16-bit codes
    EXPECT_NE(Reverse(heading), heading);
    EXPECT_EQ(Reverse(Reverse(heading)), heading);
  }
  EXPECT_EQ(Reverse(Heading::Up), Heading::Down);
  EXPECT_EQ(Reverse(Heading::Left), Heading::Right);
  EXPECT_EQ(Other(RiderId::Red), RiderId::Green);
  EXPECT_EQ(Other(RiderId::Green), RiderId::Red);
}

// The page's own text, shown before its program has loaded, names the keys as the table does:
// Green's letters in the order texts list them, each with the heading it asks for, and Red's set.
TEST(RiderTable, ThePagesTextNamesTheTablesKeys) {
  std::ifstream in(std::string(ZB_SOURCE_DIR) + "/src/hosts/web/page/shell.html");
  ASSERT_TRUE(in) << "no page text";
  const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const RiderKeySet& green = KeysOf(RiderId::Green);
  std::string line = std::string(green.name) + ":";
  for (const Heading heading : kTextOrder) {
    line += std::string(" <kbd>") + green.keyNames[HeadingIndex(heading)] + "</kbd>";
    const std::string named = std::string("<kbd>") + green.keyNames[HeadingIndex(heading)] + "</kbd> (" +
                              kHeadingNames[HeadingIndex(heading)] + ")";
    EXPECT_NE(page.find(named), std::string::npos) << named;
  }
  EXPECT_NE(page.find(line), std::string::npos) << line;
  const RiderKeySet& red = KeysOf(RiderId::Red);
  EXPECT_NE(page.find(std::string(red.name) + ": the " + red.keysName), std::string::npos);
  EXPECT_NE(page.find(std::string(red.name) + " steers with the " + red.keysName), std::string::npos);
}

}  // namespace
}  // namespace zb
