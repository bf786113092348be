// What the desktop host asks of the X window system itself, where SDL's own calls fall short: the
// modifier state the X server sends with every key press, whether a window manager runs,
// fullscreen asked for without waiting for the answer, and a window name outside ASCII. The
// window's picture, shared with the X server, is in SdlX11Picture.h.
// Supports: X11 only; on any other window system every call says it cannot, and the callers use
// SDL's own means.
#pragma once

#include <SDL.h>

#include <string>

#include "hosts/sdl/SdlKeys.h"

namespace zb {

// Asks SDL to pass on the window system's own events, which carry the key press reports, all
// but SDL's own wake-up messages (see DropWakeUps). True when they will come (X11).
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

// The X screen that a display name such as "host:0.1" names (0 when it names none), and -1 for a
// name that is not one. Pure.
int ScreenOfDisplayName(const char* name);

// Makes SDL put the window on the X screen that DISPLAY names, at that screen's size: SDL lists
// the outputs of every screen, screen 0's first, and puts a window on the first that holds its
// place, screen 0 whatever DISPLAY says; asked to list only the screen named (its plain Xlib
// way, without RandR), it opens there. Call before SDL's video starts; nothing for screen 0, or
// when SDL_VIDEO_X11_XRANDR is set.
void UseNamedX11Screen();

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

// Whether the connection of the open window's X11 display broke (its server ended): from then
// on nothing reaches the screen, and the host ends the game.
bool X11ConnectionLost();

// SDL's connection to the X server of one window, looked at for waiting events more cheaply than
// SDL's pump does it: the pump reads the socket half a dozen times when nothing is there. While
// bound, a break of the connection is noted (X11ConnectionLost) instead of ending the program.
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

}  // namespace zb
