// The desktop host driven by synthetic SDL events in SDL's offscreen window: keys into the
// keyboard queue, the window's own keys, focus loss, Ctrl-Break, closing, signals, and the
// picture in the window surface.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/Machine.h"
#include "hosts/sdl/SdlHost.h"
#include "platform/Platform.h"
#include "hosts/sdl/SdlVideo.h"

namespace zb {
namespace {

class SdlHostTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ASSERT_TRUE(host.OpenScreen());
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }

  void Press(SDL_Scancode sc, std::uint16_t mod = 0, bool repeat = false, SDL_Keycode sym = 0) {
    Key(SDL_KEYDOWN, sc, mod, repeat, sym);
  }
  void Release(SDL_Scancode sc) { Key(SDL_KEYUP, sc, 0, false, 0); }
  void Key(std::uint32_t type, SDL_Scancode sc, std::uint16_t mod, bool repeat, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.windowID = host.WindowId();
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym != 0 ? sym : SDL_GetKeyFromScancode(sc);
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
  }
  void Window(std::uint8_t event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = host.WindowId();
    e.window.event = event;
    SDL_PushEvent(&e);
  }
  // Every character the queue holds, an extended key as its two.
  std::vector<int> Drain() {
    host.Poll();
    std::vector<int> out;
    while (machine.console.KeyWaiting()) out.push_back(machine.console.NextKey());
    return out;
  }
  // What the window shows at game pixel (x, y), as 0xRRGGBB.
  std::uint32_t Shown(int x, int y) {
    SDL_Surface* s = SDL_GetWindowSurface(SDL_GetWindowFromID(host.WindowId()));
    const Viewport v = FitViewport(s->w, s->h);
    const int wx = v.x + x * v.width / 640, wy = v.y + y * v.height / 480;
    std::uint32_t pixel = 0;
    SDL_LockSurface(s);
    std::memcpy(&pixel, static_cast<std::uint8_t*>(s->pixels) + wy * s->pitch + wx * 4, 4);
    SDL_UnlockSurface(s);
    std::uint8_t r, g, b;
    SDL_GetRGB(pixel, s->format, &r, &g, &b);
    return (r << 16) | (g << 8) | b;
  }

  SdlHost host;
  Machine machine{host};
};

TEST_F(SdlHostTest, EveryPressIsQueuedInOrderByKeyPosition) {
  // Both players at once, with a repeat; W arrives as 'z' on AZERTY and still steers up.
  Press(SDL_SCANCODE_W, 0, false, SDLK_z);
  Press(SDL_SCANCODE_UP);
  Press(SDL_SCANCODE_A, 0, false, SDLK_q);
  Press(SDL_SCANCODE_A, 0, true, SDLK_q);
  Press(SDL_SCANCODE_LEFT);
  Press(SDL_SCANCODE_KP_2);  // Num Lock off: the keypad's down arrow
  Press(SDL_SCANCODE_KP_2, KMOD_NUM);
  EXPECT_EQ(Drain(), (std::vector<int>{'w', 0, 72, 'a', 'a', 0, 75, 0, 80, '2'}));
}

TEST_F(SdlHostTest, ModifiersShapeKeysAndLoneModifiersGiveNothing) {
  Press(SDL_SCANCODE_LSHIFT);
  Press(SDL_SCANCODE_LSHIFT, 0, true);
  Press(SDL_SCANCODE_1);
  Press(SDL_SCANCODE_D);
  Release(SDL_SCANCODE_LSHIFT);
  Press(SDL_SCANCODE_D, KMOD_CAPS);
  Press(SDL_SCANCODE_1, KMOD_CAPS);
  Press(SDL_SCANCODE_LALT);
  Press(SDL_SCANCODE_Q);
  Press(SDL_SCANCODE_3);
  Release(SDL_SCANCODE_LALT);
  Press(SDL_SCANCODE_LCTRL);
  Press(SDL_SCANCODE_C);
  Release(SDL_SCANCODE_LCTRL);
  Press(SDL_SCANCODE_F10);
  EXPECT_EQ(Drain(), (std::vector<int>{'!', 'D', 'D', '1', 0, 16, 0, 122, 3, 0, 68}));
}

TEST_F(SdlHostTest, FullscreenKeysToggleTheWindowAndNeverReachTheGame) {
  EXPECT_FALSE(host.Fullscreen());
  Press(SDL_SCANCODE_F11);
  host.Poll();
  EXPECT_TRUE(host.Fullscreen());
  Press(SDL_SCANCODE_F11, 0, true);  // a held key toggles once
  host.Poll();
  EXPECT_TRUE(host.Fullscreen());
  Press(SDL_SCANCODE_RALT);
  Press(SDL_SCANCODE_RETURN);
  Release(SDL_SCANCODE_RALT);
  host.Poll();
  EXPECT_FALSE(host.Fullscreen());
  EXPECT_TRUE(Drain().empty());
}

TEST_F(SdlHostTest, LosingTheFocusReleasesEveryModifier) {
  Press(SDL_SCANCODE_LALT);  // Alt+Tab to another window: the release never comes here
  Window(SDL_WINDOWEVENT_FOCUS_LOST);
  Window(SDL_WINDOWEVENT_FOCUS_GAINED);
  Press(SDL_SCANCODE_Q);
  Press(SDL_SCANCODE_LCTRL);
  Window(SDL_WINDOWEVENT_FOCUS_LOST);
  Press(SDL_SCANCODE_A);
  EXPECT_EQ(Drain(), (std::vector<int>{'q', 'a'}));
}

TEST_F(SdlHostTest, ModifiersAlreadyHeldWhenTheFocusComesShapeNothing) {
  // SDL follows a focus gain at once with presses of the modifiers held down at that moment,
  // pressed while another window had the focus.
  Window(SDL_WINDOWEVENT_FOCUS_GAINED);
  Press(SDL_SCANCODE_LALT);
  Press(SDL_SCANCODE_LCTRL);
  Press(SDL_SCANCODE_Q);
  Press(SDL_SCANCODE_SCROLLLOCK);  // with Ctrl it would be Ctrl-Break
  // A press after anything else is a press in this window.
  Press(SDL_SCANCODE_RALT);
  Press(SDL_SCANCODE_Q);
  EXPECT_EQ(Drain(), (std::vector<int>{'q', 0, 16}));
  EXPECT_FALSE(machine.console.BreakPending());
}

TEST_F(SdlHostTest, CtrlBreakEndsTheNextKeyReadWith255) {
  for (auto [sc, mod] : {std::pair{SDL_SCANCODE_PAUSE, SDL_SCANCODE_LCTRL},
                         std::pair{SDL_SCANCODE_SCROLLLOCK, SDL_SCANCODE_RCTRL},
                         std::pair{SDL_SCANCODE_CANCEL, SDL_SCANCODE_UNKNOWN}}) {
    if (mod != SDL_SCANCODE_UNKNOWN) Press(mod);
    Press(sc);
    if (mod != SDL_SCANCODE_UNKNOWN) Release(mod);
    Press(SDL_SCANCODE_W);
    EXPECT_TRUE(machine.console.KeyWaiting());
    EXPECT_TRUE(machine.console.BreakPending());
    try {
      machine.console.NextKey();
      ADD_FAILURE() << "no exit";
    } catch (const ProgramExit& exit) {
      EXPECT_EQ(exit.code, 255);
    }
    EXPECT_EQ(machine.console.QueuedKeys(), 0);  // the break empties the queue
  }
}

TEST_F(SdlHostTest, ClosingTheWindowEndsWithZero) {
  Window(SDL_WINDOWEVENT_CLOSE);
  try {
    host.Poll();
    ADD_FAILURE() << "no exit";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 0);
  }
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_THROW(host.WaitForInput(1000), ProgramExit);
}

TEST_F(SdlHostTest, SignalsInterruptOrEndTheProgram) {
  std::raise(SIGINT);
  host.Poll();
  EXPECT_TRUE(machine.console.BreakPending());
  std::raise(SIGTERM);
  try {
    host.SleepUntil(host.NowMicros() + 2000);
    ADD_FAILURE() << "no exit";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.code, 0);
  }
}

// A look of a wait ends on a key in the queue, a break or its time, and on nothing else: events
// the game ignores (the window system's own, a release, a key the gate takes) arrive all through
// it and it waits on; a key that enters the queue ends it at once.
TEST_F(SdlHostTest, ALookEndsOnlyOnAKeyABreakOrItsTime) {
  struct TakesEverything final : KeyGate {
    bool AdmitKey(KeyPress) override { return false; }
    bool AdmitBreak() override { return false; }
  } gate;
  struct Case {
    const char* name;
    bool gated;          // the console's gate takes every key
    bool keyAtTheEnd;    // a key press (Space) after the ignored events
    bool ends;           // the look ends long before its time
  };
  const Case cases[] = {
      {"ignored events", false, false, false},
      {"a key the gate takes", true, true, false},
      {"a key", false, true, true},
  };
  constexpr std::int64_t kLook = 300000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    machine.console.SetGate(c.gated ? &gate : nullptr);
    std::thread pusher([&] {
      for (int i = 0; i < 10; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        SDL_Event e{};
        e.type = i % 3 == 0 ? SDL_MOUSEMOTION : i % 3 == 1 ? SDL_USEREVENT : SDL_KEYUP;
        if (e.type == SDL_KEYUP) e.key.keysym.scancode = SDL_SCANCODE_SPACE;
        SDL_PushEvent(&e);
      }
      if (c.keyAtTheEnd) Press(SDL_SCANCODE_SPACE);
    });
    const std::int64_t start = host.NowMicros();
    host.WaitForInput(kLook);
    const std::int64_t took = host.NowMicros() - start;
    pusher.join();
    if (c.ends) {
      EXPECT_LT(took, kLook - 100000);
      EXPECT_EQ(Drain(), std::vector<int>{' '});
    } else {
      EXPECT_GE(took, kLook);
      EXPECT_TRUE(Drain().empty());
    }
  }
  machine.console.SetGate(nullptr);
}

// The icon waits for its picture: nothing while the image is empty, set at the first frame after.
TEST_F(SdlHostTest, WindowIconIsSetAtTheFirstFrameAfterTheImageIsCaptured) {
  std::vector<std::uint8_t> image;
  host.UseIconFrom(image);
  host.ShowFrame();
  EXPECT_FALSE(host.IconSet());
  machine.surface.SetFillStyle(1, 11);
  machine.surface.Bar(10, 10, 30, 40);
  image.assign(Surface::ImageSize(0, 0, 49, 53), 0);
  machine.surface.GetImage(0, 0, 49, 53, image.data());
  host.ShowFrame();
  EXPECT_TRUE(host.IconSet());
}

// The pause aims early by how late this machine's wakes come; it must still never end early.
TEST_F(SdlHostTest, PausesNeverEndBeforeTheirDeadline) {
  for (int i = 0; i < 40; ++i) {
    const std::int64_t deadline = host.NowMicros() + 1000 + 250 * (i % 4);
    host.SleepUntil(deadline);
    ASSERT_GE(host.NowMicros(), deadline) << "pause " << i;
  }
}

TEST_F(SdlHostTest, WindowShowsPaletteColoursAndChangesOnly) {
  Surface& s = machine.surface;
  s.Reset();
  s.SetFillStyle(1, 4);
  s.Bar(100, 100, 199, 149);
  s.PutPixel(639, 479, 15);
  host.ShowFrame();
  EXPECT_EQ(Shown(150, 120), 0xAA0000u);  // DAC register 4: red 42 -> 170
  EXPECT_EQ(Shown(639, 479), 0xFFFFFFu);  // 63 -> 255
  EXPECT_EQ(Shown(99, 120), 0x000000u);
  EXPECT_FALSE(s.Changed());
  // A palette change shows on the pixels already drawn.
  s.SetRGBPalette(4, 63, 21, 0);
  host.ShowFrame();
  EXPECT_EQ(Shown(150, 120), 0xFF5500u);
  // A larger window keeps a whole-number scale, centred, with black bars.
  SDL_SetWindowSize(SDL_GetWindowFromID(host.WindowId()), 1400, 1000);
  host.Poll();
  host.ShowFrame();
  SDL_Surface* w = SDL_GetWindowSurface(SDL_GetWindowFromID(host.WindowId()));
  ASSERT_EQ(w->w, 1400);
  EXPECT_EQ(Shown(150, 120), 0xFF5500u);
  EXPECT_EQ(Shown(639, 479), 0xFFFFFFu);
}

// What the game drew after the last pause (the tick that Alt+Q ended the match in) reaches the
// window before it closes: nothing drawn is left unshown.
TEST_F(SdlHostTest, TheLastFrameDrawnIsShownBeforeTheWindowCloses) {
  Surface& s = machine.surface;
  host.ShowFrame();
  s.PutPixel(10, 10, 15);
  ASSERT_TRUE(s.Changed());
  host.CloseScreen();
  EXPECT_FALSE(s.Changed());
  EXPECT_FALSE(host.ScreenOpen());
}

// Every changed row is drawn with its own changed columns: rows changed at different columns in
// one frame, some next to each other with the same columns, show in the window exactly as the
// surface holds them (a row drawn with another row's columns would leave stale pixels).
TEST_F(SdlHostTest, WindowShowsEachChangedRowsOwnColumns) {
  Surface& s = machine.surface;
  s.Reset();
  s.SetFillStyle(1, 9);
  s.Bar(0, 0, 639, 479);
  host.ShowFrame();
  s.PutPixel(5, 10, 4);
  s.PutPixel(600, 11, 2);
  s.PutPixel(300, 12, 14);
  s.PutPixel(301, 13, 14);
  s.SetFillStyle(1, 0);
  s.Bar(40, 200, 90, 203);  // four rows with the same columns
  s.Bar(500, 204, 520, 204);
  s.PutPixel(639, 479, 15);
  s.PutPixel(0, 478, 12);
  host.ShowFrame();
  SDL_Surface* w = SDL_GetWindowSurface(SDL_GetWindowFromID(host.WindowId()));
  const Viewport v = FitViewport(w->w, w->h);
  int wrong = 0;
  SDL_LockSurface(w);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const Rgb6 c = s.ShownColour(s.Pixels()[y * 640 + x]);
      const std::uint32_t want = SDL_MapRGB(w->format, Scale6To8(c.r), Scale6To8(c.g), Scale6To8(c.b));
      // The window pixels that show game pixel (x, y): its first and its last.
      for (const auto& [wx, wy] : {std::pair{v.x + x * v.width / 640, v.y + y * v.height / 480},
                                   std::pair{v.x + ((x + 1) * v.width - 1) / 640, v.y + ((y + 1) * v.height - 1) / 480}}) {
        std::uint32_t shown = 0;
        std::memcpy(&shown, static_cast<std::uint8_t*>(w->pixels) + wy * w->pitch + wx * 4, 4);
        if (shown != want && ++wrong <= 5) ADD_FAILURE() << "game pixel " << x << "," << y << " shows " << std::hex << shown;
      }
    }
  }
  SDL_UnlockSurface(w);
  EXPECT_EQ(wrong, 0);
}

// The host on a clock that moves only when it is read, a microsecond a reading: a pause's sleep
// takes no time on it, so only the pause's own last stretch can bring it to its deadline, and
// the clock's last reading inside the pause says exactly where the pause ended.
class SteppedClockHost : public SdlHost {
 public:
  std::int64_t NowMicros() override { return now_ += 1; }
  std::int64_t LastReading() const { return now_; }

 private:
  std::int64_t now_ = 1000000;
};

TEST(SdlHostPause, APauseReturnsNoEarlierThanItsDeadlineByTheHostsClock) {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  SteppedClockHost host;
  Machine machine{host};
  ASSERT_TRUE(host.OpenScreen());
  for (int i = 0; i < 8; ++i) {
    const std::int64_t deadline = host.NowMicros() + 1000 + 250 * (i % 4);
    host.SleepUntil(deadline);
    ASSERT_GE(host.LastReading(), deadline) << "pause " << i;
  }
}

TEST(SdlVideo, ViewportKeeps4To3AndWholeScales) {
  struct Case {
    int w, h;
    Viewport v;
  };
  const Case cases[] = {
      {640, 480, {0, 0, 640, 480}},       {1280, 960, {0, 0, 1280, 960}},
      {1400, 1000, {60, 20, 1280, 960}},  {1920, 1080, {320, 60, 1280, 960}},
      {2000, 500, {680, 10, 640, 480}},   {320, 480, {0, 120, 320, 240}},
      {600, 300, {100, 0, 400, 300}},     {1, 1, {0, 0, 1, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(FitViewport(c.w, c.h), c.v) << c.w << "x" << c.h;
  struct Opening {
    int w, h;
    bool framed;
    WindowSize size;
  };
  const Opening openings[] = {
      {1920, 1040, true, {1280, 960}},  {1280, 984, true, {640, 480}},  // no room for the frame
      {1280, 960, false, {1280, 960}},  {3840, 2100, true, {2560, 1920}},
      {800, 544, true, {640, 480}},     {800, 500, true, {581, 435}},   // scaled down to fit
      {320, 240, false, {320, 240}},    {320, 240, true, {234, 175}},
      {1000, 200, false, {266, 199}},   {4, 4, true, {1, 1}},
  };
  for (const Opening& o : openings) {
    EXPECT_EQ(OpeningSize(o.w, o.h, o.framed), o.size) << o.w << "x" << o.h << (o.framed ? " framed" : "");
  }
}

}  // namespace
}  // namespace zb
