// The X11 side of the desktop host: key press reports read from the X events SDL passes on, the
// window manager found through its standard root window property, and fullscreen asked of the
// window manager with its standard request, or done by the window itself when none runs.
#include "hosts/sdl/SdlX11.h"

#include <SDL_syswm.h>

#include <bit>
#include <cstdint>
#include <cstring>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(ZB_HAVE_X11)
#define ZB_X11 1
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#if defined(ZB_HAVE_XSHM)
#define ZB_XSHM 1
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif
#endif

namespace zb {

#ifdef ZB_X11
namespace {

bool OnX11() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

// X reports a bad window (a window manager gone, its check window with it) through an error
// handler that would otherwise end the program; while a Trap lives, errors are only counted.
int trappedErrors = 0;
extern "C" int CountError(Display*, XErrorEvent*) {
  ++trappedErrors;
  return 0;
}
class Trap {
 public:
  explicit Trap(Display* display) : display_(display) {
    XSync(display_, False);
    trappedErrors = 0;
    previous_ = XSetErrorHandler(CountError);
  }
  ~Trap() {
    XSync(display_, False);
    XSetErrorHandler(previous_);
  }
  Trap(const Trap&) = delete;
  Trap& operator=(const Trap&) = delete;
  bool Failed() {
    XSync(display_, False);
    return trappedErrors != 0;
  }

 private:
  Display* display_;
  XErrorHandler previous_;
};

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
  Trap trap(display);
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

}  // namespace

bool ReceivePressReports() {
  if (!OnX11()) return false;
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

bool X11Connection::Attach(SDL_Window* window) {
  Detach();
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  display_ = info.info.x11.display;
  return true;
}

void X11Connection::Detach() { display_ = nullptr; }

bool X11Connection::MayHaveEvents() const {
  return display_ == nullptr || XEventsQueued(static_cast<Display*>(display_), QueuedAfterReading) > 0;
}

#ifdef ZB_XSHM
struct X11Picture::Parts {
  Display* display = nullptr;  // SDL's connection, not ours to close
  Window window = 0;
  GC gc = nullptr;
  XImage* image = nullptr;
  XShmSegmentInfo segment{};
  int completionType = -1;
  unsigned long sentSerial = 0;  // the request that sent the image last
  bool pending = false;          // the server may still be reading the image
  unsigned long masks[3] = {};   // red, green, blue

  void Note(const XEvent& event) {
    if (event.type != completionType) return;
    const auto& done = reinterpret_cast<const XShmCompletionEvent&>(event);
    if (pending && done.drawable == window && done.serial >= sentSerial) pending = false;
  }
  // Takes the completion events at the head of the queue, reading the connection first when
  // `read`; gives how many other events wait.
  int Drain(bool read) {
    int waiting = XEventsQueued(display, read ? QueuedAfterReading : QueuedAlready);
    while (waiting > 0) {
      XEvent event;
      XPeekEvent(display, &event);
      if (event.type != completionType) break;
      XNextEvent(display, &event);
      Note(event);
      --waiting;
    }
    return waiting;
  }
};

X11Picture::X11Picture() = default;
X11Picture::~X11Picture() { Detach(); }

bool X11Picture::Attach(SDL_Window* window, int width, int height) {
  Detach();
  if (!OnX11() || width <= 0 || height <= 0) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  // Memory is shared only with a server on this machine, reached by its local socket: one reached
  // over the network (a forwarded display) would take the segment's number for another's.
  const char* name = display != nullptr ? XDisplayString(display) : nullptr;
  const bool local = name != nullptr && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
  if (!local || XShmQueryExtension(display) != True) return false;
  XWindowAttributes attributes;
  // Pixels made of red, green and blue fields, as SDL's own window surface takes them too (on a
  // DirectColor visual, such as Xvfb's, SDL sets the window's colour map to plain ramps).
  if (XGetWindowAttributes(display, info.info.x11.window, &attributes) == 0 || attributes.visual == nullptr ||
      (attributes.visual->c_class != TrueColor && attributes.visual->c_class != DirectColor)) {
    return false;
  }
  auto parts = std::make_unique<Parts>();
  parts->display = display;
  parts->window = info.info.x11.window;
  parts->masks[0] = attributes.visual->red_mask;
  parts->masks[1] = attributes.visual->green_mask;
  parts->masks[2] = attributes.visual->blue_mask;
  XShmSegmentInfo& segment = parts->segment;
  XImage* image = XShmCreateImage(display, attributes.visual, static_cast<unsigned>(attributes.depth),
                                  ZPixmap, nullptr, &segment, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height));
  if (image == nullptr) return false;
  auto dropImage = [&] {
    image->data = nullptr;  // the segment's memory, not the image's to free
    XDestroyImage(image);
  };
  if (image->bits_per_pixel != 32) {
    dropImage();
    return false;
  }
  segment.shmid = shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height),
                         IPC_CREAT | 0600);
  if (segment.shmid < 0) {
    dropImage();
    return false;
  }
  segment.shmaddr = static_cast<char*>(shmat(segment.shmid, nullptr, 0));
  const bool mapped = reinterpret_cast<std::intptr_t>(segment.shmaddr) != -1;  // shmat's failure
  bool attached = false;
  if (mapped) {
    image->data = segment.shmaddr;
    segment.readOnly = False;
    // A server on another machine cannot share the memory: it refuses, and SDL's way is taken.
    Trap trap(display);
    attached = XShmAttach(display, &segment) == True && !trap.Failed();
  }
  // Gone once both sides have let go of it, however the program ends.
  shmctl(segment.shmid, IPC_RMID, nullptr);
  if (!attached) {
    if (mapped) shmdt(segment.shmaddr);
    dropImage();
    return false;
  }
  parts->image = image;
  parts->gc = XCreateGC(display, parts->window, 0, nullptr);
  parts->completionType = XShmGetEventBase(display) + ShmCompletion;
  parts_ = std::move(parts);
  return true;
}

void X11Picture::Detach() {
  if (parts_ == nullptr) return;
  Parts& p = *parts_;
  XShmDetach(p.display, &p.segment);
  XFreeGC(p.display, p.gc);
  XSync(p.display, False);  // the server has let go of the memory before it is given back
  p.image->data = nullptr;
  XDestroyImage(p.image);
  shmdt(p.segment.shmaddr);
  parts_.reset();
}

bool X11Picture::Attached() const { return parts_ != nullptr; }
std::uint8_t* X11Picture::Pixels() const { return reinterpret_cast<std::uint8_t*>(parts_->image->data); }
int X11Picture::Pitch() const { return parts_->image->bytes_per_line; }

std::uint32_t X11Picture::MapRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
  const std::uint8_t levels[3] = {r, g, b};
  std::uint32_t pixel = 0;
  for (int i = 0; i < 3; ++i) {
    const auto mask = static_cast<std::uint32_t>(parts_->masks[i]);
    if (mask == 0) continue;
    const int shift = std::countr_zero(mask);
    const int bits = std::popcount(mask);
    const std::uint32_t level = bits >= 8 ? std::uint32_t{levels[i]} << (bits - 8) : levels[i] >> (8 - bits);
    pixel |= (level << shift) & mask;
  }
  return pixel;
}

void X11Picture::Writable() {
  Parts& p = *parts_;
  if (!p.pending) return;
  p.Drain(true);
  if (!p.pending) return;
  // Not read yet, or its word taken by SDL and not yet handed on: once the server has answered
  // this, it has read the image either way.
  XSync(p.display, False);
  p.pending = false;
}

void X11Picture::Send(const SDL_Rect& rect) {
  Parts& p = *parts_;
  p.sentSerial = NextRequest(p.display);
  XShmPutImage(p.display, p.window, p.gc, p.image, rect.x, rect.y, rect.x, rect.y,
               static_cast<unsigned>(rect.w), static_cast<unsigned>(rect.h), True);
  XFlush(p.display);
  p.pending = true;
}

void X11Picture::TakeEvent(const SDL_Event& event) {
  if (parts_ == nullptr || event.type != SDL_SYSWMEVENT || event.syswm.msg == nullptr ||
      event.syswm.msg->subsystem != SDL_SYSWM_X11) {
    return;
  }
  parts_->Note(event.syswm.msg->msg.x11.event);
}

bool X11Picture::OtherEventsWaiting() { return parts_->Drain(true) > 0; }
#endif

#else

bool ReceivePressReports() { return false; }
bool ReportOfPress(const SDL_Event&, PressReport&) { return false; }
bool ModifiersOfReportedKey(unsigned&) { return false; }
WindowManager FindWindowManager() { return WindowManager::Unknown; }
bool NameX11Window(SDL_Window*, const std::string&, const std::string&) { return false; }
bool X11Fullscreen::Attach(SDL_Window*) { return false; }
void X11Fullscreen::Detach() {}
bool X11Fullscreen::Request(bool, const SDL_Rect&) { return false; }
bool X11Connection::Attach(SDL_Window*) { return false; }
void X11Connection::Detach() {}
bool X11Connection::MayHaveEvents() const { return true; }

#endif

#ifndef ZB_XSHM
struct X11Picture::Parts {};
X11Picture::X11Picture() = default;
X11Picture::~X11Picture() = default;
bool X11Picture::Attach(SDL_Window*, int, int) { return false; }
void X11Picture::Detach() {}
bool X11Picture::Attached() const { return false; }
std::uint8_t* X11Picture::Pixels() const { return nullptr; }
int X11Picture::Pitch() const { return 0; }
std::uint32_t X11Picture::MapRgb(std::uint8_t, std::uint8_t, std::uint8_t) const { return 0; }
void X11Picture::Writable() {}
void X11Picture::Send(const SDL_Rect&) {}
void X11Picture::TakeEvent(const SDL_Event&) {}
bool X11Picture::OtherEventsWaiting() { return true; }
#endif

}  // namespace zb
