// The desktop window that shows the 640 by 480 framebuffer.
// Supports:
//  - the window titled as the host asks (see WindowCaption.h), opened at the largest whole multiple of 640 by 480 that
//    fits the desktop's usable area (with room for the window's frame when a window manager
//    runs), or on a screen too small for 640 by 480 at the largest 4:3 size that fits, the
//    picture scaled down so the whole game screen shows;
//  - resizing: 4:3 kept with black bars, square nearest-neighbour pixels, a whole-number scale
//    whenever one fits;
//  - desktop fullscreen toggled on request (Alt+Enter, F11), the mouse pointer hidden there: on
//    X11 asked of the window manager, or done by the window itself when none runs, without
//    waiting, the picture fitted to the size the window system then reports;
//  - colours through the palette entries and DAC registers, 6-bit levels scaled exactly to 8
//    (and on to 10 at depth 30);
//  - frugal showing: only a frame that changed is converted, only its changed rectangle is
//    scaled and sent, on X11 through an image of the host's own, shared with the X server where
//    the server proves it reads it and sent in the requests otherwise, never waited for (see
//    X11Picture), elsewhere through SDL's window surface (no GPU renderer, no wait for the
//    refresh);
//  - on X11 the window on the screen that DISPLAY names (":0.1"), at that screen's size;
//  - SDL's hidden drivers (offscreen, dummy) refused unless SDL_VIDEODRIVER names them.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/sdl/SdlX11.h"
#include "hosts/sdl/SdlX11Picture.h"

namespace zb {

class Surface;

// Where the 640 by 480 picture sits in a window of `width` by `height` pixels.
struct Viewport {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Viewport&) const = default;
};

// The largest 4:3 area of the window, a whole multiple of 640 by 480 when at least one fits,
// centred. Pure.
Viewport FitViewport(int windowWidth, int windowHeight);
struct WindowSize {
  int width = 0, height = 0;
  bool operator==(const WindowSize&) const = default;
};

// The size the window opens at on a usable desktop area of that size, leaving room for a window
// manager's frame when `framed`: the largest whole multiple of 640 by 480 that fits, or when not
// even 640 by 480 fits, the largest 4:3 size that does (at least 1 by 1). Pure.
WindowSize OpeningSize(int usableWidth, int usableHeight, bool framed);

// A window title in ASCII, for window systems that take no other: dashes as "-", the middle dot
// as "|", any other character outside ASCII as "?". Pure.
std::string PlainTitle(const std::string& utf8);

class SdlWindow {
 public:
  SdlWindow() = default;
  ~SdlWindow() { Close(); }
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Starts SDL video and opens the window, black. False when no window can be shown.
  bool Open();
  void Close();
  bool IsOpen() const { return window_ != nullptr; }
  std::uint32_t WindowId() const { return windowId_; }

  // Shows `surface` if it changed since the last time (or if the window needs a full redraw).
  void Present(Surface& surface);
  // A window event for this window: size changes and exposure redraw.
  void HandleWindowEvent(const SDL_WindowEvent& event);
  void ToggleFullscreen();
  bool Fullscreen() const { return fullscreen_; }
  // The window's caption, now if it is open and at every opening.
  void SetTitle(const std::string& title);
  const Viewport& View() const { return view_; }
  // Whether an event may wait in the window's display connection (see X11Connection).
  bool MayHaveEvents() { return picture_.Attached() ? picture_.OtherEventsWaiting() : connection_.MayHaveEvents(); }
  // An event SDL passed on from the window system, for the picture sent to it.
  void HandleSystemEvent(const SDL_Event& event) { picture_.TakeEvent(event); }

 private:
  // The picture of our own or SDL's window surface at the window's size; false, with nothing to
  // draw into, when neither can be had.
  bool AttachWindowSurface();
  void ShowTitle();
  void ConvertColours(const Surface& surface);
  // The whole window black, then the picture into it.
  void ClearWindow();
  void DrawRect(const Surface& surface, int x1, int y1, int x2, int y2);
  // Sends that rectangle of the window, or the whole window, to the screen.
  void Send(const SDL_Rect& rect);
  void SendAll();

  SDL_Window* window_ = nullptr;
  std::uint32_t windowId_ = 0;
  X11Fullscreen x11_;
  X11Connection connection_;
  X11Picture picture_;  // when attached, the window's pixels instead of SDL's window surface
  bool videoStarted_ = false;
  SDL_Surface* target_ = nullptr;   // the window surface, owned by SDL
  SDL_Surface* staging_ = nullptr;  // 32-bit copy for window surfaces of another depth
  int windowWidth_ = 0, windowHeight_ = 0;
  Viewport view_;
  // First window column of each game column (and one past the last), likewise for rows.
  std::array<int, 641> columnStart_{};
  std::array<int, 481> rowStart_{};
  std::array<std::uint32_t, 16> colours_{};  // index -> window pixel value
  bool fullRedraw_ = true;
  bool fullscreen_ = false;
  std::string title_ = "Zelbarrovantine";
};

}  // namespace zb
