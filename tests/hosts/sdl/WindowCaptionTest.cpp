// The window's caption: the keys of each rider or who else steers it, how to quit, and the parts
// other features add; and the real window's title following it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>

#include "hosts/sdl/SdlHost.h"
#include "hosts/sdl/SdlVideo.h"
#include "hosts/sdl/WindowCaption.h"

namespace zb {
namespace {

// The caption of a WindowCaption nobody has changed. The part cases append to it and the plain
// ASCII test converts it, so a change of the default wording reaches all of them.
const std::string kKeys = "Zelbarrovantine \u2014 Red: arrow keys \u00b7 Green: W A D X \u00b7 Alt+Q quits";

TEST(WindowCaption, SaysTheKeysTheComputerAndEachPartInItsSlot) {
  struct Case {
    const char* what;
    // A plain function pointer, so a case's lambda can capture nothing and works only on the
    // caption it is handed.
    void (*set)(WindowCaption&);
    std::string expected;
  };
  const Case cases[] = {
      {"two players", [](WindowCaption&) {}, kKeys},
      {"the computer on Green", [](WindowCaption& c) { c.SetRider(RiderId::Green, "computer"); },
       "Zelbarrovantine \u2014 Red: arrow keys \u00b7 Green: computer \u00b7 Alt+Q quits"},
      {"the computer on both",
       [](WindowCaption& c) {
         c.SetRider(RiderId::Red, "computer");
         c.SetRider(RiderId::Green, "computer");
       },
       "Zelbarrovantine \u2014 Red: computer \u00b7 Green: computer \u00b7 Alt+Q quits"},
      {"over the network, this machine's rider with either key set",
       [](WindowCaption& c) {
         // With no SetRider call for Green, the one rider left is shown with both key sets.
         c.RideOnly(RiderId::Green);
         c.SetPart("network", "playing");
       },
       "Zelbarrovantine \u2014 you ride Green: arrow keys or W A D X \u00b7 Alt+Q quits \u00b7 playing"},
      {"over the network, with the computer on this machine's rider",
       [](WindowCaption& c) {
         c.RideOnly(RiderId::Red);
         c.SetRider(RiderId::Red, "computer");
       },
       "Zelbarrovantine \u2014 you ride Red: computer \u00b7 Alt+Q quits"},
      {"parts in the order their slots were first filled",
       [](WindowCaption& c) {
         // Slot b is filled first and so stays ahead of a. Its second text replaces the first in
         // place, which shows that neither the slot's name nor the latest change decides the
         // order.
         c.SetPart("b", "second");
         c.SetPart("a", "first?");
         c.SetPart("b", "second, changed");
       },
       kKeys + " \u00b7 second, changed \u00b7 first?"},
      {"an emptied part leaves nothing, and its slot keeps its place",
       [](WindowCaption& c) {
         c.SetPart("a", "one");
         c.SetPart("b", "two");
         // Emptying must take the separator away too, or two dots would stand in a row before
         // "two".
         c.SetPart("a", "");
         c.SetPart("c", "");  // never filled: nothing
       },
       kKeys + " \u00b7 two"},
      {"a slot refilled after emptying",
       [](WindowCaption& c) {
         c.SetPart("a", "one");
         c.SetPart("b", "two");
         c.SetPart("a", "");
         // Written last, yet shown before "two", because slot a was first filled before b.
         c.SetPart("a", "again");
       },
       kKeys + " \u00b7 again \u00b7 two"},
  };
  for (const Case& c : cases) {
    // A fresh caption for each case, since slots remember their order even when emptied.
    WindowCaption caption;
    c.set(caption);
    EXPECT_EQ(caption.Text(), c.expected) << c.what;
  }
}

TEST(WindowCaption, InPlainAsciiForTheOlderWindowName) {
  EXPECT_EQ(PlainTitle(kKeys), "Zelbarrovantine - Red: arrow keys | Green: W A D X | Alt+Q quits");
  // Replacement goes by character, not by byte: the accented e is two bytes in UTF-8 and the emoji
  // four, yet each gives a single question mark. The en dash becomes a hyphen.
  EXPECT_EQ(PlainTitle("caf\u00e9 \u2013 \U0001F600!"), "caf? - ?!");
}

TEST(WindowCaption, TheWindowShowsTheCaptionFromItsOpeningAndEveryChange) {
  // The final 0 keeps a driver already set in the environment. Both must be set before SDL starts
  // its video and audio.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  SdlHost host;
  host.SetCaptionRider(RiderId::Red, "computer");  // before the window exists
  ASSERT_TRUE(host.OpenScreen());
  SDL_Window* window = SDL_GetWindowFromID(host.WindowId());
  ASSERT_NE(window, nullptr);
  const std::string opened = "Zelbarrovantine \u2014 Red: computer \u00b7 Green: W A D X \u00b7 Alt+Q quits";
  EXPECT_EQ(SDL_GetWindowTitle(window), opened);
  host.SetCaptionPart("test", "a part");
  // No Poll comes between, so setting the part must itself update the title.
  EXPECT_EQ(SDL_GetWindowTitle(window), opened + " \u00b7 a part");
  EXPECT_EQ(host.CaptionText(), opened + " \u00b7 a part");
}

}  // namespace
}  // namespace zb
