// The window's picture in an image shared with the X server: the shared-memory segment, the
// image over it, its sending, and the server's completion event that says the image may be
// written again. Where the build has no X11 or no shared-memory extension, every call says the
// picture cannot be had and the desktop host draws through SDL's window surface.
#include "hosts/sdl/SdlX11Picture.h"

#include <SDL_syswm.h>

#include <bit>
#include <cstdint>
#include <cstring>

#include "hosts/sdl/SdlX11Shared.h"

#if defined(ZB_X11) && defined(ZB_HAVE_XSHM)
#define ZB_XSHM 1
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#endif

namespace zb {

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
    X11ErrorTrap trap(display);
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
#else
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
