// The rules both hosts share: what a key press does to the queue, what a press does while the
// Pause key holds the game, and the game's clock across pauses.
#include "hosts/common/HostCore.h"

#include <gtest/gtest.h>

#include <vector>

#include "hosts/headless/HeadlessHost.h"
#include "platform/Console.h"

namespace zb {
namespace {

constexpr KeyPress kSpace{' ', 57};

TEST(HostCore, EachKindOfPressDoesItsOwnThing) {
  struct Case {
    const char* name;
    KeyResult result;
    bool repeat;
    PressEffect effect;
    int queued;
    bool breakPending;
  };
  const std::vector<Case> cases = {
      {"a key", {KeyAction::Key, kSpace}, false, PressEffect::Queued, 1, false},
      {"a held key's repeat is a key too", {KeyAction::Key, kSpace}, true, PressEffect::Queued, 1, false},
      {"Ctrl-Break", {KeyAction::Break, {}}, false, PressEffect::Break, 0, true},
      {"Pause", {KeyAction::Pause, {}}, false, PressEffect::Pause, 0, false},
      {"Pause held", {KeyAction::Pause, {}}, true, PressEffect::Nothing, 0, false},
      {"fullscreen", {KeyAction::ToggleFullscreen, {}}, false, PressEffect::ToggleFullscreen, 0, false},
      {"fullscreen held", {KeyAction::ToggleFullscreen, {}}, true, PressEffect::Nothing, 0, false},
      {"a key the PC does not have", {KeyAction::None, {}}, false, PressEffect::Nothing, 0, false},
  };
  for (const Case& c : cases) {
    HeadlessHost host;
    Console console(host);
    EXPECT_EQ(ApplyPress(c.result, c.repeat, &console), c.effect) << c.name;
    EXPECT_EQ(console.QueuedKeys(), c.queued) << c.name;
    EXPECT_EQ(console.BreakPending(), c.breakPending) << c.name;
  }
}

TEST(HostCore, AFullQueueDropsTheKeyAndNoConsoleTakesNothing) {
  HeadlessHost host;
  Console console(host);
  for (int i = 0; i < Console::kQueueSize; ++i) {
    ASSERT_EQ(ApplyPress({KeyAction::Key, kSpace}, false, &console), PressEffect::Queued);
  }
  EXPECT_EQ(ApplyPress({KeyAction::Key, kSpace}, false, &console), PressEffect::Dropped);
  EXPECT_EQ(console.QueuedKeys(), Console::kQueueSize);
  // Before a run binds a console the keys and breaks go nowhere; the window's keys still work.
  EXPECT_EQ(ApplyPress({KeyAction::Key, kSpace}, false, nullptr), PressEffect::Nothing);
  EXPECT_EQ(ApplyPress({KeyAction::Break, {}}, false, nullptr), PressEffect::Nothing);
  EXPECT_EQ(ApplyPress({KeyAction::Pause, {}}, false, nullptr), PressEffect::Pause);
  EXPECT_EQ(ApplyPress({KeyAction::ToggleFullscreen, {}}, false, nullptr), PressEffect::ToggleFullscreen);
}

TEST(HostCore, AnyPressButAModifierOrThePausesOwnRepeatResumes) {
  struct Case {
    const char* name;
    KeyAction action;
    KeyPosition position;
    bool repeat;
    PausedPress press;
  };
  const std::vector<Case> cases = {
      {"a letter", KeyAction::Key, kKeyW, false, PausedPress::Resume},
      {"a key the PC does not have", KeyAction::None, kKeyF12, false, PausedPress::Resume},
      {"Pause again", KeyAction::Pause, kKeyPause, false, PausedPress::Resume},
      {"Pause held down", KeyAction::Pause, kKeyPause, true, PausedPress::Hold},
      {"a press marked as a repeat", KeyAction::Key, kKeySpace, true, PausedPress::Resume},
      {"Ctrl-Break", KeyAction::Break, kKeyPause, false, PausedPress::Break},
      {"F11", KeyAction::ToggleFullscreen, kKeyF11, false, PausedPress::ToggleFullscreen},
      {"F11 held", KeyAction::ToggleFullscreen, kKeyF11, true, PausedPress::ToggleFullscreen},
      {"left Shift", KeyAction::None, kKeyLeftShift, false, PausedPress::Hold},
      {"right Ctrl", KeyAction::None, kKeyRightCtrl, false, PausedPress::Hold},
      {"left Alt", KeyAction::None, kKeyLeftAlt, false, PausedPress::Hold},
      {"right Alt", KeyAction::None, kKeyRightAlt, false, PausedPress::Hold},
      {"Caps Lock is no modifier here", KeyAction::None, kKeyCapsLock, false, PausedPress::Resume},
  };
  for (const Case& c : cases) {
    HeadlessHost host;
    Console console(host);
    EXPECT_EQ(PressWhilePaused(c.action, c.position, c.repeat, &console), c.press) << c.name;
    // Only Ctrl-Break reaches the console; the press that resumes reaches no one.
    EXPECT_EQ(console.BreakPending(), c.press == PausedPress::Break) << c.name;
    EXPECT_EQ(console.QueuedKeys(), 0) << c.name;
  }
  EXPECT_EQ(PressWhilePaused(KeyAction::Break, kKeyPause, false, nullptr), PausedPress::Break);
}

TEST(PausedClock, StandsStillWhilePausedAndLeavesThePausedTimeOut) {
  enum Op { Read, Pause, Resume };
  struct Step {
    Op op;
    std::int64_t host;
    std::int64_t game;  // the game's time read at `host` after the step
    bool paused;
  };
  const std::vector<Step> steps = {
      {Read, 100, 100, false},
      {Pause, 150, 150, true},
      {Read, 400, 150, true},
      {Pause, 500, 150, true},  // a second Pause while paused changes nothing
      {Resume, 700, 150, false},
      {Read, 800, 250, false},
      {Resume, 900, 350, false},  // nor does a Resume outside a pause
      {Pause, 1000, 450, true},
      {Resume, 1100, 450, false},
      {Read, 1300, 650, false},
  };
  PausedClock clock;
  for (const Step& s : steps) {
    if (s.op == Pause) clock.Pause(s.host);
    if (s.op == Resume) clock.Resume(s.host);
    EXPECT_EQ(clock.Now(s.host), s.game) << "at host time " << s.host;
    EXPECT_EQ(clock.Paused(), s.paused) << "at host time " << s.host;
  }
  // 550 us of the first pause and 100 of the second: the host's clock is the game's plus both.
  EXPECT_EQ(clock.PausedMicros(), 650);
  EXPECT_EQ(clock.Now(2000) + clock.PausedMicros(), 2000);
}

}  // namespace
}  // namespace zb
