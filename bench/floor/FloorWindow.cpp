// The cheapest honest SDL2 program that looks like the game to the display: a 640 by 480 window
// surface at scale 1, filled once, then one small rectangle changed and sent every 15 ms, events
// pumped in between, nothing else (no audio, no input handling beyond quitting). bench/measure
// runs it beside the game as the floor that the game's own costs are judged against.
//
//   zb_floor [SECONDS]     runs that long (default: until closed or sent SIGTERM or SIGINT)
#include <SDL.h>

#include <cstdlib>

namespace {
constexpr int kWidth = 640, kHeight = 480;
constexpr Uint32 kFrameMillis = 15;
constexpr int kSquare = 8;  // the changed rectangle, about what a tick of the game sends
}  // namespace

int main(int argc, char** argv) {
  const Uint32 seconds = argc > 1 ? static_cast<Uint32>(std::atoi(argv[1])) : 0;
  // The driver's own framebuffer (shared memory on X11), as the game shows its frames: without
  // this SDL puts a GPU renderer (a software one in Xvfb) behind the window surface.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("SDL floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        kWidth, kHeight, 0);
  SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
  if (surface == nullptr) {
    SDL_Quit();
    return 1;
  }
  // The first frame: the whole window in one colour, as a first screen of a game would be.
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 170));
  SDL_UpdateWindowSurface(window);
  const Uint32 start = SDL_GetTicks();
  for (Uint32 frame = 0;; ++frame) {
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
      if (event.type == SDL_QUIT) {
        SDL_Quit();
        return 0;
      }
    }
    if (seconds != 0 && SDL_GetTicks() - start >= seconds * 1000) break;
    // One square walks along a row, each frame a new place and a new shade.
    SDL_Rect square{static_cast<int>(frame % (kWidth / kSquare)) * kSquare, kHeight / 2, kSquare, kSquare};
    SDL_FillRect(surface, &square, SDL_MapRGB(surface->format, static_cast<Uint8>(frame), 255, 255));
    SDL_UpdateWindowSurfaceRects(window, &square, 1);
    SDL_Delay(kFrameMillis);
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
