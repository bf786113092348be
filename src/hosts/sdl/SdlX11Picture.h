// The desktop window's picture on X11, in memory shared with the X server, so that showing a frame
// never waits for the server.
// Supports: X11 with the shared-memory extension, on this machine's server; elsewhere Attach
// says it cannot, and the caller draws through SDL's window surface.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

namespace zb {

// The window's picture in an image the X server shares with the game, sent by the host itself.
// SDL's window surface sends its rectangles the same way, but then waits for the server's answer
// at every frame: a second wake-up of the game's thread in every tick. Here a frame is sent and
// the tick goes on; the image is written again only once the server has said it read it (its
// completion event, there long before the next tick), or else after a wait for the server.
// Without a segment the server is seen to read (no extension, a server elsewhere, or one whose
// segment of that number is another's), the image is the game's own memory, copied into each
// request that sends it, and never waited for. Only on X11, on a visual of 32-bit pixels with
// red, green and blue fields; the callers use SDL's window surface otherwise.
class X11Picture {
 public:
  struct Parts;  // what an attached picture holds, in the source file only

  X11Picture();
  ~X11Picture();
  X11Picture(const X11Picture&) = delete;
  X11Picture& operator=(const X11Picture&) = delete;

  // An image of `width` by `height` pixels for `window`, replacing any before; false when there
  // can be none here (the picture then stays detached).
  bool Attach(SDL_Window* window, int width, int height);
  void Detach();
  bool Attached() const;
  // Whether the image is in memory shared with the server (else sent in the requests).
  bool Shared() const;
  // The image's pixels, to write once Writable has returned, and the bytes between two rows.
  std::uint8_t* Pixels() const;
  int Pitch() const;
  // The pixel value of a colour of 8-bit levels, each scaled to its field's width (10 bits at
  // depth 30: 255 is 1023).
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
  std::unique_ptr<Parts> parts_;
};

// An 8-bit level on a field of `bits` bits (1 to 16), rounded to the nearest: 0 stays 0 and 255
// becomes the field's top. Pure.
std::uint32_t ScaleLevel(std::uint8_t level, int bits);

// What the pictures of this process have done so far, for the tests and measurements: images
// attached in shared memory and in plain memory, and the waits for the server's answer (a round
// trip) because its word that it read the image had not come.
struct X11PictureCounts {
  std::uint64_t shared = 0, plain = 0, serverWaits = 0;
};
X11PictureCounts PictureCounts();

}  // namespace zb
