// What the desktop host's X11 files share: whether SDL runs on X11, and a way to ask the X server
// for something that may fail without the failure ending the program. Defines ZB_X11 where the
// build has X11 and SDL was built with its X11 driver; everything here exists only then.
#pragma once

#include <SDL.h>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(ZB_HAVE_X11)
#define ZB_X11 1
#include <X11/Xlib.h>

namespace zb {

// Whether SDL's video runs on its X11 driver.
bool OnX11();

// X reports a bad window (a window manager gone, its check window with it) through an error
// handler that would otherwise end the program; while a trap lives, errors are only counted.
class X11ErrorTrap {
 public:
  explicit X11ErrorTrap(Display* display);
  ~X11ErrorTrap();
  X11ErrorTrap(const X11ErrorTrap&) = delete;
  X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;
  // Whether any request made since the trap was set failed (a round trip to the server).
  bool Failed();

 private:
  Display* display_;
  XErrorHandler previous_;
};

}  // namespace zb

#endif
