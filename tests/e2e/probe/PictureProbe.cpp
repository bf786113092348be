// The desktop host's X11 picture seen from outside: scenes drawn into the surface and shown by
// the host's own pauses and waits, each then read back from the window over a connection of the
// probe's own and compared, window pixel by window pixel, with the surface. One line a scene:
// "ok NAME", or "FAIL NAME: ..." with how many pixels differ and the first; then the picture's
// counts ("shared N plain N waits N of 200 frames"). Exit 0 when every scene is right.
#include "PictureProbe.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <array>
#include <cstdio>
#include <string>

#include "hosts/sdl/SdlVideo.h"
#include "hosts/sdl/SdlX11Picture.h"
#include "platform/Surface.h"

#ifdef ZB_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace {

constexpr int kTickMillis = 15;
constexpr int kCompletionFrames = 200;

#ifdef ZB_HAVE_X11
struct Probe {
  zb::Console& console;
  zb::Surface& surface;
  Display* display = nullptr;  // the probe's own connection
  Window window = 0;
  bool allRight = true;

  // Looks for a key as a panel's wait does, for about `millis`: the host shows what changed and
  // takes the window system's events meanwhile.
  void Wait(int millis) {
    const std::uint64_t end = SDL_GetTicks64() + static_cast<std::uint64_t>(millis);
    while (SDL_GetTicks64() < end) console.KeyWaiting();
  }

  // Compares every window pixel of the picture with the surface's colour there.
  void Check(const char* name) {
    Window root = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth);
    XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) {
      std::printf("FAIL %s: the window cannot be read\n", name);
      allRight = false;
      return;
    }
    const zb::Viewport view = zb::FitViewport(static_cast<int>(width), static_cast<int>(height));
    if (view.width > 4096 || view.height > 4096) {
      std::printf("FAIL %s: a window of %ux%u is larger than the probe reads\n", name, width, height);
      allRight = false;
      XDestroyImage(image);
      return;
    }
    // The game pixel of each window column and row, as the host scales: game column c covers the
    // window columns from ceil(c * width / 640) on.
    std::array<int, 4096> columnOf{}, rowOf{};
    for (int c = 0; c < zb::Surface::kWidth; ++c) {
      for (int wx = (c * view.width + 639) / 640; wx < ((c + 1) * view.width + 639) / 640; ++wx) columnOf[wx] = c;
    }
    for (int r = 0; r < zb::Surface::kHeight; ++r) {
      for (int wy = (r * view.height + 479) / 480; wy < ((r + 1) * view.height + 479) / 480; ++wy) rowOf[wy] = r;
    }
    long differing = 0;
    std::string first;
    for (int wy = 0; wy < view.height; ++wy) {
      for (int wx = 0; wx < view.width; ++wx) {
        const int gx = columnOf[wx], gy = rowOf[wy];
        const zb::Rgb6 c = surface.ShownColour(surface.Pixels()[gy * zb::Surface::kWidth + gx]);
        const unsigned long want = static_cast<unsigned long>(zb::Scale6To8(c.r)) << 16 |
                                   static_cast<unsigned long>(zb::Scale6To8(c.g)) << 8 | zb::Scale6To8(c.b);
        const unsigned long shown = XGetPixel(image, view.x + wx, view.y + wy) & 0xFFFFFFu;
        if (shown == want) continue;
        if (differing++ == 0) {
          char line[160];
          std::snprintf(line, sizeof line, "window (%d, %d), game (%d, %d), shows %06lX, not %06lX", view.x + wx,
                        view.y + wy, gx, gy, shown, want);
          first = line;
        }
      }
    }
    XDestroyImage(image);
    if (differing == 0) {
      std::printf("ok %s\n", name);
    } else {
      std::printf("FAIL %s: %ld window pixels differ; the first at %s\n", name, differing, first.c_str());
      allRight = false;
    }
    std::fflush(stdout);
  }
};

Window WindowOf(zb::SdlHost& host) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  SDL_Window* window = SDL_GetWindowFromID(host.WindowId());
  if (window == nullptr || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}
#endif

}  // namespace

int ProbePicture(zb::SdlHost& host, zb::Machine& machine) {
#ifndef ZB_HAVE_X11
  (void)host;
  (void)machine;
  std::puts("no X11 in this build");
  return 77;
#else
  Probe probe{machine.console, machine.surface};
  probe.window = WindowOf(host);
  probe.display = XOpenDisplay(nullptr);
  if (probe.window == 0 || probe.display == nullptr) {
    std::puts("FAIL the window is not an X11 window");
    return 1;
  }
  zb::Surface& s = machine.surface;
  s.Reset();
  s.SetFillStyle(1, 1);
  s.Bar(0, 0, 639, 479);
  machine.console.PauseMs(kTickMillis);
  probe.Wait(100);
  probe.Check("whole");

  // A change of a few rows: its last row must reach the window too.
  s.SetFillStyle(1, 14);
  s.Bar(300, 200, 340, 203);
  machine.console.PauseMs(kTickMillis);
  probe.Wait(50);
  probe.Check("rows of one change");

  // A single row, and two rows whose changes start at one column and end at two.
  s.PutPixel(17, 300, 12);
  s.SetColor(10);
  s.Line(100, 250, 120, 250);
  s.Line(100, 251, 140, 251);
  machine.console.PauseMs(kTickMillis);
  probe.Wait(50);
  probe.Check("rows of one start");

  // Unmapped and mapped again at a panel's wait: the uncovered window is drawn again.
  XUnmapWindow(probe.display, probe.window);
  XSync(probe.display, False);
  probe.Wait(200);
  XMapWindow(probe.display, probe.window);
  XSync(probe.display, False);
  probe.Wait(300);
  probe.Check("uncovered");

  // Frames of a tick each: the server's word that it read the image comes before the next one.
  const zb::X11PictureCounts before = zb::PictureCounts();
  for (int frame = 0; frame < kCompletionFrames; ++frame) {
    s.PutPixel(frame % 640, 400 + frame / 640, frame % 15 + 1);
    machine.console.PauseMs(kTickMillis);
  }
  probe.Wait(50);
  probe.Check("frames");
  const zb::X11PictureCounts after = zb::PictureCounts();

  // A new size: one picture for it, though SDL reports the change twice.
  XResizeWindow(probe.display, probe.window, 1000, 750);
  XSync(probe.display, False);
  probe.Wait(400);
  const zb::X11PictureCounts resized = zb::PictureCounts();
  probe.Check("resized");
  std::printf("shared %llu plain %llu waits %llu of %d frames resize %llu\n",
              static_cast<unsigned long long>(before.shared), static_cast<unsigned long long>(before.plain),
              static_cast<unsigned long long>(after.serverWaits - before.serverWaits), kCompletionFrames,
              static_cast<unsigned long long>(resized.shared + resized.plain - after.shared - after.plain));
  std::fflush(stdout);
  XCloseDisplay(probe.display);
  return probe.allRight ? 0 : 1;
#endif
}
