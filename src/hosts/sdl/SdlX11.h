// What the desktop host asks of the X window system itself, where SDL's own calls fall short: the
// modifier state the X server sends with every key press, whether a window manager runs,
// fullscreen asked for without waiting for the answer, and a window name outside ASCII.
// Supports: X11 only; on any other window system every call says it cannot, and the callers use
// SDL's own means.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "hosts/sdl/SdlKeys.h"

namespace zb {

// Asks SDL to pass on the window system's own events, which carry the key press reports. True
// when they will come (X11).
bool ReceivePressReports();
// When `event` passes on the window system's record of a key press (X11), fills `report` with
// the modifier state sent with it and gives true.
bool ReportOfPress(const SDL_Event& event, PressReport& report);
// The window system's modifiers that the key of the last reported press sets while held, from
// the display's modifier mapping as it is now (a round trip: ask only for modifier keys). False
// when there was no report or the mapping cannot be had.
bool ModifiersOfReportedKey(unsigned& modifiers);

// Names an X11 window with `utf8` (_NET_WM_NAME and _NET_WM_ICON_NAME, which window managers
// show) and `plain`, in ASCII, for the older WM_NAME and WM_ICON_NAME and for SDL's own record:
// SDL's naming depends on the program's locale, which the game never sets, and in the C locale
// leaves a name outside ASCII garbled, without its UTF-8 form, and leaks its conversion. False,
// doing nothing, on another window system.
bool NameX11Window(SDL_Window* window, const std::string& utf8, const std::string& plain);

enum class WindowManager { Unknown, Absent, Running };

// Whether a window manager runs on the X display SDL uses, asked over a short connection of its
// own (the window does not exist yet). Unknown when SDL is not on X11.
WindowManager FindWindowManager();

// The fullscreen switch of one X11 window, done by asking the window manager (or, when none runs,
// by moving and sizing the window itself), never by waiting for the change: the window's new
// size arrives later, as SDL's size event.
class X11Fullscreen {
 public:
  // Binds to `window` when it is an X11 window; false otherwise.
  bool Attach(SDL_Window* window);
  void Detach();
  // Asks for the whole screen `screen` (on) or the window's place before it (off). False when
  // it cannot be asked here (a window manager without the standard fullscreen request).
  bool Request(bool on, const SDL_Rect& screen);

 private:
  enum class Way { Windowed, WindowManager, OwnGeometry };
  void* display_ = nullptr;  // SDL's connection, not ours to close
  unsigned long window_ = 0;
  Way way_ = Way::Windowed;  // how the window was made fullscreen
  SDL_Rect saved_{};     // the window's place before it, when moved by itself
};

// SDL's connection to the X server of one window, looked at for waiting events more cheaply than
// SDL's pump does it: the pump reads the socket half a dozen times when nothing is there.
class X11Connection {
 public:
  // Binds to `window`'s connection when it is an X11 window; false otherwise.
  bool Attach(SDL_Window* window);
  void Detach();
  // Whether an event may be waiting: one already read off the connection (a reply's wait reads
  // the events before it) or one that a single read of the socket brings in. Always true when
  // not bound, so that the caller pumps to find out.
  bool MayHaveEvents() const;

 private:
  void* display_ = nullptr;  // SDL's connection, not ours to close
};

// The window's picture in an image the X server shares with the game, sent by the host itself.
// SDL's window surface sends its rectangles the same way, but then waits for the server's answer
// at every frame: a second wake-up of the game's thread in every tick. Here a frame is sent and
// the tick goes on; the image is written again only once the server has said it read it (its
// completion event, there long before the next tick), or else after a wait for the server.
// Only on X11, with the shared-memory extension, on a visual of 32-bit pixels with red, green
// and blue fields; the callers use SDL's window surface otherwise.
class X11Picture {
 public:
  X11Picture();
  ~X11Picture();
  X11Picture(const X11Picture&) = delete;
  X11Picture& operator=(const X11Picture&) = delete;

  // An image of `width` by `height` pixels for `window`, replacing any before; false when there
  // can be none here (the picture then stays detached).
  bool Attach(SDL_Window* window, int width, int height);
  void Detach();
  bool Attached() const;
  // The image's pixels, to write once Writable has returned, and the bytes between two rows.
  std::uint8_t* Pixels() const;
  int Pitch() const;
  // The pixel value of a colour of 8-bit levels.
  std::uint32_t MapRgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) const;
  // Returns once the server has read the image sent last: it may then be written.
  void Writable();
  // Sends that rectangle of the image to the window, not waiting for the server.
  void Send(const SDL_Rect& rect);
  // Takes the server's word that it read the image, when `event` (passed on by SDL) is that.
  void TakeEvent(const SDL_Event& event);
  // Takes those words from the connection, reading it once, and tells whether any other event
  // waits there.
  bool OtherEventsWaiting();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace zb
