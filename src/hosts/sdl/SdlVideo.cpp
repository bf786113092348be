// The desktop window: opening it at a whole-number scale, fitting the picture to its size, and
// showing the framebuffer by converting colour indices through a 16-entry table and scaling only
// the rectangle that changed into SDL's window surface.
#include "hosts/sdl/SdlVideo.h"

#include <algorithm>
#include <cstring>

#include "hosts/sdl/SdlQuiet.h"
#include "platform/Surface.h"

namespace zb {
namespace {
constexpr int kWidth = Surface::kWidth;
constexpr int kHeight = Surface::kHeight;
// Room left around the window for its frame and title bar when picking the opening scale.
constexpr int kDecorationWidth = 8;
constexpr int kDecorationHeight = 64;

// SDL's drivers that show nothing: for the game they are no window at all.
bool HiddenDriver(const char* name) {
  return name != nullptr && (std::strcmp(name, "offscreen") == 0 || std::strcmp(name, "dummy") == 0 ||
                             std::strcmp(name, "evdev") == 0);
}
}  // namespace

Viewport FitViewport(int windowWidth, int windowHeight) {
  Viewport v;
  if (windowWidth <= 0 || windowHeight <= 0) return v;
  if (windowWidth >= kWidth && windowHeight >= kHeight) {
    const int scale = std::min(windowWidth / kWidth, windowHeight / kHeight);
    v.width = kWidth * scale;
    v.height = kHeight * scale;
  } else if (std::int64_t{windowWidth} * kHeight <= std::int64_t{windowHeight} * kWidth) {
    v.width = windowWidth;
    v.height = std::max(1, windowWidth * kHeight / kWidth);
  } else {
    v.height = windowHeight;
    v.width = std::max(1, windowHeight * kWidth / kHeight);
  }
  v.x = (windowWidth - v.width) / 2;
  v.y = (windowHeight - v.height) / 2;
  return v;
}

WindowSize OpeningSize(int usableWidth, int usableHeight, bool framed) {
  const int width = std::max(1, usableWidth - (framed ? kDecorationWidth : 0));
  const int height = std::max(1, usableHeight - (framed ? kDecorationHeight : 0));
  const int scale = std::min(width / kWidth, height / kHeight);
  if (scale >= 1) return {kWidth * scale, kHeight * scale};
  const int fitWidth = std::max(1, std::min(width, height * kWidth / kHeight));
  return {fitWidth, std::max(1, fitWidth * kHeight / kWidth)};
}

bool SdlWindow::Open() {
  // The driver's own framebuffer (shared memory on X11), not a GPU renderer behind it: no
  // wait for the display's refresh, and the same cost on every machine.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  UseNamedX11Screen();
  {
    QuietStandardError quiet;  // trying Wayland without a session prints to the standard error
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  }
  videoStarted_ = true;
  // A hidden driver is taken only when SDL_VIDEODRIVER asks for it by name (tests do).
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (HiddenDriver(driver) && (asked == nullptr || SDL_strcasecmp(asked, driver) != 0)) {
    Close();
    return false;
  }
  // Keys are read by position and translated here; the desktop's text input would only interfere.
  SDL_StopTextInput();
  SDL_Rect usable{0, 0, kWidth, kHeight};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, kWidth, kHeight};
  // Without a window manager nothing frames the window: it may take the whole area.
  const bool framed = FindWindowManager() != WindowManager::Absent;
  const WindowSize size = OpeningSize(usable.w, usable.h, framed);
  // Created under the plain name (see NameX11Window), then named in full.
  window_ = SDL_CreateWindow(PlainTitle(title_).c_str(), usable.x + std::max(0, (usable.w - size.width) / 2),
                             usable.y + std::max(0, (usable.h - size.height) / 2), size.width,
                             size.height, SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr || !AttachWindowSurface()) {
    Close();
    return false;
  }
  windowId_ = SDL_GetWindowID(window_);
  x11_.Attach(window_);
  connection_.Attach(window_);
  ShowTitle();
  SDL_SetWindowMinimumSize(window_, std::min(kWidth / 4, size.width), std::min(kHeight / 4, size.height));
  ClearWindow();
  SendAll();
  fullRedraw_ = true;
  return true;
}

void SdlWindow::SetTitle(const std::string& title) {
  if (title == title_) return;
  title_ = title;
  if (window_ != nullptr) ShowTitle();
}

void SdlWindow::ShowTitle() {
  if (!NameX11Window(window_, title_, PlainTitle(title_))) SDL_SetWindowTitle(window_, title_.c_str());
}

std::string PlainTitle(const std::string& utf8) {
  std::string plain;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte < 0x80) {
      plain += utf8[i++];
      continue;
    }
    std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    const std::string sequence = utf8.substr(i, length);
    if (sequence == "\u2014" || sequence == "\u2013") {
      plain += '-';
    } else if (sequence == "\u00b7") {
      plain += '|';
    } else {
      plain += '?';
    }
    i += length;
  }
  return plain;
}

void SdlWindow::Close() {
  if (staging_ != nullptr) SDL_FreeSurface(staging_);
  staging_ = nullptr;
  target_ = nullptr;
  picture_.Detach();
  x11_.Detach();
  connection_.Detach();
  // Over a broken X connection SDL would wait for ever for the window's unmapping: the window
  // and SDL's video are left as they are, for the program's end.
  const bool lost = X11ConnectionLost();
  if (window_ != nullptr && !lost) SDL_DestroyWindow(window_);
  window_ = nullptr;
  windowId_ = 0;
  if (fullscreen_ && !lost) SDL_ShowCursor(SDL_ENABLE);
  fullscreen_ = false;
  if (videoStarted_ && !lost) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  videoStarted_ = false;
}

bool SdlWindow::AttachWindowSurface() {
  if (staging_ != nullptr) SDL_FreeSurface(staging_);
  staging_ = nullptr;
  target_ = nullptr;
  // The picture of our own where the window system allows it; SDL's window surface otherwise,
  // never both (SDL makes its own only when asked for it).
  SDL_GetWindowSize(window_, &windowWidth_, &windowHeight_);
  if (!picture_.Attach(window_, windowWidth_, windowHeight_)) {
    target_ = SDL_GetWindowSurface(window_);
    if (target_ == nullptr) return false;
    windowWidth_ = target_->w;
    windowHeight_ = target_->h;
    if (target_->format->BytesPerPixel != 4) {
      staging_ = SDL_CreateRGBSurfaceWithFormat(0, target_->w, target_->h, 32, SDL_PIXELFORMAT_RGB888);
      if (staging_ == nullptr) {
        target_ = nullptr;  // not drawn into without its 32-bit copy
        return false;
      }
    }
  }
  view_ = FitViewport(windowWidth_, windowHeight_);
  for (int x = 0; x <= kWidth; ++x) columnStart_[x] = (x * view_.width + kWidth - 1) / kWidth;
  for (int y = 0; y <= kHeight; ++y) rowStart_[y] = (y * view_.height + kHeight - 1) / kHeight;
  fullRedraw_ = true;
  return true;
}

void SdlWindow::ConvertColours(const Surface& surface) {
  for (int i = 0; i < 16; ++i) {
    const Rgb6 c = surface.ShownColour(i);
    const std::uint8_t r = Scale6To8(c.r), g = Scale6To8(c.g), b = Scale6To8(c.b);
    colours_[i] = picture_.Attached() ? picture_.MapRgb(r, g, b)
                                      : SDL_MapRGB((staging_ != nullptr ? staging_ : target_)->format, r, g, b);
  }
}

void SdlWindow::ClearWindow() {
  if (picture_.Attached()) {
    picture_.Writable();
    const std::uint32_t black = picture_.MapRgb(0, 0, 0);
    for (int y = 0; y < windowHeight_; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(picture_.Pixels() + static_cast<std::size_t>(y) * picture_.Pitch());
      std::fill(row, row + windowWidth_, black);
    }
    return;
  }
  SDL_FillRect(target_, nullptr, SDL_MapRGB(target_->format, 0, 0, 0));
  if (staging_ != nullptr) SDL_FillRect(staging_, nullptr, SDL_MapRGB(staging_->format, 0, 0, 0));
}

void SdlWindow::Send(const SDL_Rect& rect) {
  if (rect.w <= 0 || rect.h <= 0) return;
  if (picture_.Attached()) {
    picture_.Send(rect);
  } else {
    SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
  }
}

void SdlWindow::SendAll() {
  if (picture_.Attached()) {
    picture_.Send(SDL_Rect{0, 0, windowWidth_, windowHeight_});
  } else {
    SDL_UpdateWindowSurface(window_);
  }
}

void SdlWindow::DrawRect(const Surface& surface, int x1, int y1, int x2, int y2) {
  SDL_Surface* canvas = picture_.Attached() ? nullptr : staging_ != nullptr ? staging_ : target_;
  if (canvas != nullptr && SDL_MUSTLOCK(canvas) && SDL_LockSurface(canvas) != 0) return;
  if (canvas == nullptr) picture_.Writable();
  const std::uint8_t* pixels = surface.Pixels();
  auto* base = canvas != nullptr ? static_cast<std::uint8_t*>(canvas->pixels) : picture_.Pixels();
  const std::size_t pitch = static_cast<std::size_t>(canvas != nullptr ? canvas->pitch : picture_.Pitch());
  const int left = view_.x + columnStart_[x1];
  const int right = view_.x + columnStart_[x2 + 1];  // one past the last window column
  const std::size_t rowBytes = static_cast<std::size_t>(right - left) * sizeof(std::uint32_t);
  for (int y = y1; y <= y2; ++y) {
    const int top = view_.y + rowStart_[y];
    const int bottom = view_.y + rowStart_[y + 1];
    if (top == bottom || right == left) continue;  // a game row not shown at this size
    auto* out = reinterpret_cast<std::uint32_t*>(base + static_cast<std::size_t>(top) * pitch);
    const std::uint8_t* in = pixels + static_cast<std::size_t>(y) * kWidth;
    int column = left;
    for (int x = x1; x <= x2; ++x) {
      const std::uint32_t colour = colours_[in[x] & 15];
      const int end = view_.x + columnStart_[x + 1];
      while (column < end) out[column++] = colour;
    }
    for (int row = top + 1; row < bottom; ++row) {
      std::memcpy(base + static_cast<std::size_t>(row) * pitch + left * sizeof(std::uint32_t),
                  out + left, rowBytes);
    }
  }
  if (canvas == nullptr) return;
  if (SDL_MUSTLOCK(canvas)) SDL_UnlockSurface(canvas);
  if (staging_ != nullptr) {
    SDL_Rect rect{left, view_.y + rowStart_[y1], right - left, rowStart_[y2 + 1] - rowStart_[y1]};
    SDL_BlitSurface(staging_, &rect, target_, &rect);
  }
}

void SdlWindow::Present(Surface& surface) {
  if (target_ == nullptr && !picture_.Attached()) return;
  const bool coloursChanged = surface.TakeColoursChanged();
  std::array<RowSpan, kHeight> rows;
  const DirtyRect dirty = surface.TakeDirtyRows(rows);
  if (coloursChanged) ConvertColours(surface);
  if (fullRedraw_ || coloursChanged) {
    // A new palette shows on every pixel at once; a new window size needs its bars cleared.
    if (fullRedraw_) ClearWindow();
    DrawRect(surface, 0, 0, kWidth - 1, kHeight - 1);
    SendAll();
    fullRedraw_ = false;
    return;
  }
  if (dirty.Empty()) return;
  // Only each row's changed columns, rows with the same columns in one go: what lies between a
  // tick's trail columns and the cash board far below them is left alone.
  for (int y = dirty.y1; y <= dirty.y2;) {
    const RowSpan span = rows[static_cast<std::size_t>(y)];
    int last = y;
    while (last < dirty.y2 && rows[static_cast<std::size_t>(last) + 1] == span) ++last;
    if (!span.Empty()) DrawRect(surface, span.x1, y, span.x2, last);
    y = last + 1;
  }
  SDL_Rect rect{view_.x + columnStart_[dirty.x1], view_.y + rowStart_[dirty.y1],
                columnStart_[dirty.x2 + 1] - columnStart_[dirty.x1],
                rowStart_[dirty.y2 + 1] - rowStart_[dirty.y1]};
  Send(rect);
}

void SdlWindow::HandleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED: {
      if (window_ == nullptr) break;
      // Both come for one change of size: the picture of our own is made once for each size;
      // SDL's window surface, dropped by SDL at the change, is asked for again at each.
      int width = 0, height = 0;
      SDL_GetWindowSize(window_, &width, &height);
      if (picture_.Attached() && width == windowWidth_ && height == windowHeight_) break;
      AttachWindowSurface();  // on failure nothing is shown
      break;
    }
    case SDL_WINDOWEVENT_EXPOSED:
      fullRedraw_ = true;
      break;
    default:
      break;
  }
}

void SdlWindow::ToggleFullscreen() {
  if (window_ == nullptr) return;
  const bool wanted = !fullscreen_;
  SDL_Rect screen{0, 0, kWidth, kHeight};
  if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &screen) != 0) {
    screen = SDL_Rect{0, 0, kWidth, kHeight};
  }
  // On X11 the request goes out and the game plays on; the picture follows the window's size when
  // the size event comes. SDL's own switch waits up to 0.1 s for the window manager and, with
  // none, takes the screen's size for the window's though the window never changed.
  if (x11_.Request(wanted, screen)) {
    fullscreen_ = wanted;
    SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
    return;
  }
  if (SDL_SetWindowFullscreen(window_, wanted ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) return;
  fullscreen_ = wanted;
  SDL_ShowCursor(fullscreen_ ? SDL_DISABLE : SDL_ENABLE);
  AttachWindowSurface();  // on failure nothing is shown
}

}  // namespace zb
