// The X11 side of the desktop host beside the picture: key press reports read from the X events
// SDL passes on, the window manager found through its standard root window property, and
// fullscreen asked of the window manager with its standard request, or done by the window itself
// when none runs. The window's picture is in SdlX11Picture.
#include "hosts/sdl/SdlX11.h"

#include <SDL_syswm.h>

#include <cstdint>
#include <cstring>

#include "hosts/sdl/SdlX11Shared.h"

#ifdef ZB_X11
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#endif

namespace zb {

int ScreenOfDisplayName(const char* name) {
  if (name == nullptr) return -1;
  const char* colon = std::strrchr(name, ':');
  if (colon == nullptr) return -1;
  const char* at = colon + 1;
  if (*at < '0' || *at > '9') return -1;  // the display's number
  while (*at >= '0' && *at <= '9') ++at;
  if (*at == '\0') return 0;
  if (*at != '.' || at[1] < '0' || at[1] > '9') return -1;
  int screen = 0;
  for (++at; *at >= '0' && *at <= '9'; ++at) {
    if (screen > 9999) return -1;
    screen = screen * 10 + (*at - '0');
  }
  return *at == '\0' ? screen : -1;
}

#ifdef ZB_X11
void UseNamedX11Screen() {
  if (ScreenOfDisplayName(SDL_getenv("DISPLAY")) > 0) SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
}

bool OnX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

namespace {
int trappedErrors = 0;
extern "C" int CountError(Display*, XErrorEvent*) {
  ++trappedErrors;
  return 0;
}
}  // namespace

X11ErrorTrap::X11ErrorTrap(Display* display) : display_(display) {
  XSync(display_, False);
  trappedErrors = 0;
  previous_ = XSetErrorHandler(CountError);
}

X11ErrorTrap::~X11ErrorTrap() {
  XSync(display_, False);
  XSetErrorHandler(previous_);
}

bool X11ErrorTrap::Failed() {
  XSync(display_, False);
  return trappedErrors != 0;
}

namespace {

// The window named by the WINDOW property `property` of `window`, 0 when none.
Window WindowProperty(Display* display, Window window, Atom property) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  Window found = 0;
  if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                         &after, &data) == Success &&
      data != nullptr && type == XA_WINDOW && format == 32 && count == 1) {
    found = *reinterpret_cast<Window*>(data);
  }
  if (data != nullptr) XFree(data);
  return found;
}

// A window manager runs when the root names a check window that names itself (a stale property
// left by one that died names a window that is gone).
bool WindowManagerRunning(Display* display) {
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  const Window root = DefaultRootWindow(display);
  const Window child = WindowProperty(display, root, check);
  if (child == 0) return false;
  X11ErrorTrap trap(display);
  const Window self = WindowProperty(display, child, check);
  return !trap.Failed() && self == child;
}

// Whether the running window manager takes the standard fullscreen request.
bool SupportsFullscreenRequest(Display* display) {
  const Atom supported = XInternAtom(display, "_NET_SUPPORTED", False);
  const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool found = false;
  if (XGetWindowProperty(display, DefaultRootWindow(display), supported, 0, 4096, False, XA_ATOM,
                         &type, &format, &count, &after, &data) == Success &&
      data != nullptr && type == XA_ATOM && format == 32) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == fullscreen;
  }
  if (data != nullptr) XFree(data);
  return found;
}

// The last key press reported: where and which key, for ModifiersOfReportedKey.
Display* reportedDisplay = nullptr;
unsigned reportedKeycode = 0;

// The atom of SDL's own wake-up message on the display that sent the last client message.
Display* wakeUpDisplay = nullptr;
Atom wakeUpAtom = 0;

// SDL wakes its event wait by sending its window a client message (_SDL_WAKEUP) whenever an
// event is queued during a wait. Passed on as a window system event, that message is itself an
// event queued during the next wait, which sends another: a chain that ends every wait within a
// round trip to the X server, for as long as the program waits. Kept out of the queue, the
// message still wakes SDL's wait, which finds nothing and waits on.
extern "C" int DropWakeUps(void* /*unused*/, SDL_Event* event) {
  if (event->type != SDL_SYSWMEVENT || event->syswm.msg == nullptr || event->syswm.msg->subsystem != SDL_SYSWM_X11) {
    return 1;
  }
  const XEvent& x = event->syswm.msg->msg.x11.event;
  if (x.type != ClientMessage || x.xclient.display == nullptr) return 1;
  if (x.xclient.display != wakeUpDisplay) {
    wakeUpDisplay = x.xclient.display;
    wakeUpAtom = XInternAtom(wakeUpDisplay, "_SDL_WAKEUP", False);
  }
  return x.xclient.message_type == wakeUpAtom ? 0 : 1;
}

}  // namespace

bool ReceivePressReports() {
  if (!OnX11()) return false;
  SDL_SetEventFilter(DropWakeUps, nullptr);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return true;
}

bool ReportOfPress(const SDL_Event& event, PressReport& report) {
  if (event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr) return false;
  const SDL_SysWMmsg& msg = *event.syswm.msg;
  if (msg.subsystem != SDL_SYSWM_X11 || msg.msg.x11.event.type != KeyPress) return false;
  const XKeyEvent& key = msg.msg.x11.event.xkey;
  // The state is the modifiers held just before this press, in X's own numbering.
  report.stateKnown = true;
  report.heldModifiers = key.state & 0xFFu;
  reportedDisplay = key.display;
  reportedKeycode = key.keycode;
  return true;
}

bool ModifiersOfReportedKey(unsigned& modifiers) {
  if (reportedDisplay == nullptr) return false;
  // Asked anew each time (only modifier keys ask): the layout may have changed since.
  XModifierKeymap* map = XGetModifierMapping(reportedDisplay);
  if (map == nullptr) return false;
  modifiers = 0;
  for (int modifier = 0; modifier < 8; ++modifier) {
    for (int i = 0; i < map->max_keypermod; ++i) {
      const KeyCode code = map->modifiermap[modifier * map->max_keypermod + i];
      if (code != 0 && code == reportedKeycode) modifiers |= 1u << modifier;
    }
  }
  XFreeModifiermap(map);
  return true;
}

WindowManager FindWindowManager() {
  if (!OnX11()) return WindowManager::Unknown;
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return WindowManager::Unknown;
  const bool running = WindowManagerRunning(display);
  XCloseDisplay(display);
  return running ? WindowManager::Running : WindowManager::Absent;
}

bool NameX11Window(SDL_Window* window, const std::string& utf8, const std::string& plain) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  SDL_SetWindowTitle(window, plain.c_str());
  Display* display = info.info.x11.display;
  const Window xwindow = info.info.x11.window;
  const Atom utf8String = XInternAtom(display, "UTF8_STRING", False);
  const auto set = [&](Atom property, Atom type, const std::string& text) {
    XChangeProperty(display, xwindow, property, type, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  };
  set(XInternAtom(display, "_NET_WM_NAME", False), utf8String, utf8);
  set(XInternAtom(display, "_NET_WM_ICON_NAME", False), utf8String, utf8);
  set(XA_WM_NAME, XA_STRING, plain);
  set(XA_WM_ICON_NAME, XA_STRING, plain);
  XFlush(display);
  return true;
}

bool X11Fullscreen::Attach(SDL_Window* window) {
  Detach();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  display_ = info.info.x11.display;
  window_ = info.info.x11.window;
  return true;
}

void X11Fullscreen::Detach() {
  display_ = nullptr;
  window_ = 0;
  way_ = Way::Windowed;
}

bool X11Fullscreen::Request(bool on, const SDL_Rect& screen) {
  auto* display = static_cast<Display*>(display_);
  if (display == nullptr) return false;
  Way way = way_;
  if (on) way = WindowManagerRunning(display) ? Way::WindowManager : Way::OwnGeometry;
  if (way == Way::WindowManager) {
    if (on && !SupportsFullscreenRequest(display)) return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = on ? 1 : 0;  // add or remove
    event.xclient.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
    event.xclient.data.l[3] = 1;  // asked by an application
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
  } else if (way == Way::OwnGeometry) {
    // No window manager: the window is a child of the root and takes the place it asks for.
    if (on) {
      Window root = 0;
      int x = 0, y = 0;
      unsigned width = 0, height = 0, border = 0, depth = 0;
      if (!XGetGeometry(display, window_, &root, &x, &y, &width, &height, &border, &depth)) return false;
      saved_ = SDL_Rect{x, y, static_cast<int>(width), static_cast<int>(height)};
      XMoveResizeWindow(display, window_, screen.x, screen.y, static_cast<unsigned>(screen.w),
                        static_cast<unsigned>(screen.h));
      XRaiseWindow(display, window_);
    } else {
      XMoveResizeWindow(display, window_, saved_.x, saved_.y, static_cast<unsigned>(saved_.w),
                        static_cast<unsigned>(saved_.h));
    }
  } else {
    return false;
  }
  XFlush(display);
  way_ = on ? way : Way::Windowed;
  return true;
}

namespace {

// SDL's connection of the open window, and whether it broke. Xlib reports a broken connection
// (the X server ended, its socket closed) to one handler for the whole process, then by default
// ends the program with exit(1) from wherever it noticed: in the middle of a round, with nothing
// saved. For SDL's connection the handler only notes it, and the connection's own exit handler
// returns: Xlib then leaves the connection unused, and the host ends the game at its next look,
// as it ends it at SIGTERM. Every other connection keeps Xlib's own ending.
Display* watchedDisplay = nullptr;
bool connectionLost = false;
XIOErrorHandler otherConnectionsHandler = nullptr;

extern "C" int NoteLostConnection(Display* display) {
  if (display != nullptr && display == watchedDisplay) {
    connectionLost = true;
    return 0;
  }
  return otherConnectionsHandler != nullptr ? otherConnectionsHandler(display) : 0;
}

#ifdef ZB_HAVE_XIO_EXIT_HANDLER
extern "C" void GoOnAfterLoss(Display*, void*) {}
#endif

void WatchConnection(Display* display) {
#ifdef ZB_HAVE_XIO_EXIT_HANDLER
  const XIOErrorHandler previous = XSetIOErrorHandler(NoteLostConnection);
  if (previous != NoteLostConnection) otherConnectionsHandler = previous;
  XSetIOErrorExitHandler(display, GoOnAfterLoss, nullptr);
  watchedDisplay = display;
  connectionLost = false;
#else
  (void)display;  // Xlib without an exit handler of the connection's own: it ends the program
#endif
}

}  // namespace

bool X11ConnectionLost() { return connectionLost; }

bool X11Connection::Attach(SDL_Window* window) {
  Detach();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  display_ = info.info.x11.display;
  WatchConnection(static_cast<Display*>(display_));
  return true;
}

void X11Connection::Detach() {
  // A broken connection stays watched while SDL closes it, which notices the break again.
  if (!connectionLost && watchedDisplay == display_) watchedDisplay = nullptr;
  display_ = nullptr;
}

bool X11Connection::MayHaveEvents() const {
  return display_ == nullptr || XEventsQueued(static_cast<Display*>(display_), QueuedAfterReading) > 0;
}

#else

void UseNamedX11Screen() {}
bool ReceivePressReports() { return false; }
bool ReportOfPress(const SDL_Event&, PressReport&) { return false; }
bool ModifiersOfReportedKey(unsigned&) { return false; }
WindowManager FindWindowManager() { return WindowManager::Unknown; }
bool NameX11Window(SDL_Window*, const std::string&, const std::string&) { return false; }
bool X11Fullscreen::Attach(SDL_Window*) { return false; }
void X11Fullscreen::Detach() {}
bool X11Fullscreen::Request(bool, const SDL_Rect&) { return false; }
bool X11ConnectionLost() { return false; }
bool X11Connection::Attach(SDL_Window*) { return false; }
void X11Connection::Detach() {}
bool X11Connection::MayHaveEvents() const { return true; }

#endif

}  // namespace zb
