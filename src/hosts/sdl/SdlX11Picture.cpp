// The window's picture in an image of the game's own, sent to the X server by the host: in a
// shared-memory segment the server is proven to read, or else in plain memory copied into the
// request; and the server's completion event that says a shared image may be written again.
// Where the build has no X11, every call says the picture cannot be had and the desktop host
// draws through SDL's window surface.
#include "hosts/sdl/SdlX11Picture.h"

#include <SDL_syswm.h>

#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "hosts/sdl/SdlX11Shared.h"

#ifdef ZB_X11
#include <X11/Xutil.h>
#if defined(ZB_HAVE_XSHM)
#define ZB_XSHM 1
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>
#endif
#endif

namespace zb {
namespace {
X11PictureCounts counts;
}  // namespace

X11PictureCounts PictureCounts() { return counts; }

std::uint32_t ScaleLevel(std::uint8_t level, int bits) {
  if (bits <= 0) return 0;
  if (bits > 16) bits = 16;
  const std::uint32_t top = (std::uint32_t{1} << bits) - 1;
  return (std::uint32_t{level} * top + 127) / 255;
}

#ifdef ZB_X11
struct X11Picture::Parts {
  Display* display = nullptr;  // SDL's connection, not ours to close
  Window window = 0;
  GC gc = nullptr;
  XImage* image = nullptr;
  bool shared = false;  // the image is in the segment; else its memory is ours (malloc)
#ifdef ZB_XSHM
  XShmSegmentInfo segment{};
#endif
  int completionType = -1;
  unsigned long sentSerial = 0;  // the request that sent the image last
  bool pending = false;          // the server may still be reading the image
  unsigned long masks[3] = {};   // red, green, blue

  void Note(const XEvent& event) {
#ifdef ZB_XSHM
    if (event.type != completionType) return;
    const auto& done = reinterpret_cast<const XShmCompletionEvent&>(event);
    if (pending && done.drawable == window && done.serial >= sentSerial) pending = false;
#else
    (void)event;
#endif
  }
  // Takes the completion events at the head of the queue, reading the connection first when
  // `read`; gives how many other events wait.
  int Drain(bool read) {
    int waiting = XEventsQueued(display, read ? QueuedAfterReading : QueuedAlready);
    while (waiting > 0 && completionType >= 0) {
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

namespace {

// Pixels written by the game in native order; Xlib reorders them for a server of the other order.
void UseNativeOrder(XImage* image) {
  image->byte_order = SDL_BYTEORDER == SDL_BIG_ENDIAN ? MSBFirst : LSBFirst;
}

#ifdef ZB_XSHM
// A value the server cannot hold by chance: the clock, the process and a count mixed.
std::uint64_t TokenSeed() {
  static std::uint64_t calls = 0;
  std::uint64_t x = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                    (static_cast<std::uint64_t>(getpid()) << 32) ^ (++calls * 0x9E3779B97F4A7C15u);
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
  return x ^ (x >> 31);
}

// Whether the segment the server attached under the segment's number is the game's own. The
// number is looked up in the server's namespace of segments: a game in another one (a container
// sharing the X socket) may name someone else's. So a few pixels the game writes are sent from
// the segment to a pixmap of the server's and read back from there; only the game's own segment
// gives them back.
bool ServerReadsOurSegment(X11Picture::Parts& p, int depth) {
  constexpr int kTokenPixels = 8;
  const int count = p.image->width < kTokenPixels ? p.image->width : kTokenPixels;
  const unsigned long used = p.masks[0] | p.masks[1] | p.masks[2];
  std::uint32_t token[kTokenPixels] = {};
  std::uint64_t seed = TokenSeed();
  for (int i = 0; i < count; ++i) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    token[i] = static_cast<std::uint32_t>(seed >> 32) & static_cast<std::uint32_t>(used);
  }
  std::memcpy(p.image->data, token, sizeof(std::uint32_t) * static_cast<std::size_t>(count));
  X11ErrorTrap trap(p.display);
  const Pixmap pixmap = XCreatePixmap(p.display, p.window, static_cast<unsigned>(count), 1, static_cast<unsigned>(depth));
  XShmPutImage(p.display, pixmap, p.gc, p.image, 0, 0, 0, 0, static_cast<unsigned>(count), 1, False);
  XImage* back = XGetImage(p.display, pixmap, 0, 0, static_cast<unsigned>(count), 1, AllPlanes, ZPixmap);
  XFreePixmap(p.display, pixmap);
  bool same = back != nullptr && !trap.Failed();
  for (int i = 0; same && i < count; ++i) same = (XGetPixel(back, i, 0) & used) == token[i];
  if (back != nullptr) XDestroyImage(back);
  return same;
}

// The image in a segment shared with the server, once the server has shown that it reads that
// segment. Memory is shared only with a server on this machine, reached by its local socket.
bool AttachShared(X11Picture::Parts& p, const XWindowAttributes& attributes, int width, int height) {
  const char* name = XDisplayString(p.display);
  const bool local = name != nullptr && (name[0] == ':' || std::strncmp(name, "unix:", 5) == 0);
  if (!local || XShmQueryExtension(p.display) != True) return false;
  XShmSegmentInfo& segment = p.segment;
  segment = XShmSegmentInfo{};
  XImage* image = XShmCreateImage(p.display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap,
                                  nullptr, &segment, static_cast<unsigned>(width), static_cast<unsigned>(height));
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
    // The server only reads the picture: whatever segment it attached, it writes into none.
    segment.readOnly = True;
    X11ErrorTrap trap(p.display);
    attached = XShmAttach(p.display, &segment) == True && !trap.Failed();
  }
  // Gone once both sides have let go of it, however the program ends.
  shmctl(segment.shmid, IPC_RMID, nullptr);
  p.image = image;
  if (attached && !ServerReadsOurSegment(p, attributes.depth)) {
    XShmDetach(p.display, &segment);
    XSync(p.display, False);
    attached = false;
  }
  if (!attached) {
    p.image = nullptr;
    if (mapped) shmdt(segment.shmaddr);
    dropImage();
    return false;
  }
  p.shared = true;
  p.completionType = XShmGetEventBase(p.display) + ShmCompletion;
  ++counts.shared;
  return true;
}
#endif

// The image in the game's own memory, copied into each request that sends it: any server, any
// depth of 32-bit pixels, and nothing to wait for.
bool AttachPlain(X11Picture::Parts& p, const XWindowAttributes& attributes, int width, int height) {
  XImage* image = XCreateImage(p.display, attributes.visual, static_cast<unsigned>(attributes.depth), ZPixmap, 0,
                               nullptr, static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  if (image == nullptr) return false;
  if (image->bits_per_pixel != 32) {
    XDestroyImage(image);
    return false;
  }
  // Freed by XDestroyImage, with free().
  image->data = static_cast<char*>(
      std::calloc(static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(height), 1));
  if (image->data == nullptr) {
    XDestroyImage(image);
    return false;
  }
  UseNativeOrder(image);
  p.image = image;
  p.shared = false;
  ++counts.plain;
  return true;
}

}  // namespace

X11Picture::X11Picture() = default;
X11Picture::~X11Picture() { Detach(); }

bool X11Picture::Attach(SDL_Window* window, int width, int height) {
  Detach();
  if (!OnX11() || width <= 0 || height <= 0) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  Display* display = info.info.x11.display;
  if (display == nullptr) return false;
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
  parts->gc = XCreateGC(display, parts->window, 0, nullptr);
  if (parts->gc == nullptr) return false;
  bool attached = false;
#ifdef ZB_XSHM
  attached = AttachShared(*parts, attributes, width, height);
#endif
  if (!attached) attached = AttachPlain(*parts, attributes, width, height);
  if (!attached) {
    XFreeGC(display, parts->gc);
    return false;
  }
  parts_ = std::move(parts);
  return true;
}

void X11Picture::Detach() {
  if (parts_ == nullptr) return;
  Parts& p = *parts_;
  XFreeGC(p.display, p.gc);
#ifdef ZB_XSHM
  if (p.shared) {
    XShmDetach(p.display, &p.segment);
    XSync(p.display, False);  // the server has let go of the memory before it is given back
    p.image->data = nullptr;
    shmdt(p.segment.shmaddr);
  }
#endif
  XDestroyImage(p.image);  // the plain image's memory with it
  parts_.reset();
}

bool X11Picture::Attached() const { return parts_ != nullptr; }
bool X11Picture::Shared() const { return parts_ != nullptr && parts_->shared; }
std::uint8_t* X11Picture::Pixels() const { return reinterpret_cast<std::uint8_t*>(parts_->image->data); }
int X11Picture::Pitch() const { return parts_->image->bytes_per_line; }

std::uint32_t X11Picture::MapRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) const {
  const std::uint8_t levels[3] = {r, g, b};
  std::uint32_t pixel = 0;
  for (int i = 0; i < 3; ++i) {
    const auto mask = static_cast<std::uint32_t>(parts_->masks[i]);
    if (mask == 0) continue;
    pixel |= (ScaleLevel(levels[i], std::popcount(mask)) << std::countr_zero(mask)) & mask;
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
  ++counts.serverWaits;
  XSync(p.display, False);
  p.pending = false;
}

void X11Picture::Send(const SDL_Rect& rect) {
  Parts& p = *parts_;
  const auto w = static_cast<unsigned>(rect.w), h = static_cast<unsigned>(rect.h);
#ifdef ZB_XSHM
  if (p.shared) {
    p.sentSerial = NextRequest(p.display);
    XShmPutImage(p.display, p.window, p.gc, p.image, rect.x, rect.y, rect.x, rect.y, w, h, True);
    XFlush(p.display);
    p.pending = true;
    return;
  }
#endif
  // The pixels travel in the request: the image may be written again at once.
  XPutImage(p.display, p.window, p.gc, p.image, rect.x, rect.y, rect.x, rect.y, w, h);
  XFlush(p.display);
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
bool X11Picture::Shared() const { return false; }
std::uint8_t* X11Picture::Pixels() const { return nullptr; }
int X11Picture::Pitch() const { return 0; }
std::uint32_t X11Picture::MapRgb(std::uint8_t, std::uint8_t, std::uint8_t) const { return 0; }
void X11Picture::Writable() {}
void X11Picture::Send(const SDL_Rect&) {}
void X11Picture::TakeEvent(const SDL_Event&) {}
bool X11Picture::OtherEventsWaiting() { return true; }
#endif

}  // namespace zb
