// The cheapest honest SDL2 program that looks like the game to the display: a 640 by 480 window
// surface at scale 1, filled once, then one small rectangle changed and sent every 15 ms, events
// pumped in between, nothing else (no input handling beyond quitting). bench/measure runs it
// beside the game as the floor that the game's own costs are judged against, without sound and
// with an audio device open as the game's speaker opens one (the game plays sound; the plain
// floor does not, so it leaves out a cost that any SDL2 program with sound pays).
//
//   zb_floor [SECONDS] [--paced] [--audio [--samples N] [--paused]]
//       runs that long (default: until closed or sent SIGTERM or SIGINT); --paced sends a frame
//       every 15 ms on average, as the game's ticks come (by default it sleeps 15 ms after each
//       frame's work, so its frames come a little less often); --audio also opens the default
//       audio device as the game does (48 kHz, 16-bit mono, buffers of 1024 samples or N) and
//       feeds it silence from its callback, or leaves it paused (--paused)
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr int kWidth = 640, kHeight = 480;
constexpr Uint32 kFrameMillis = 15;
constexpr int kSquare = 8;  // the changed rectangle, about what a tick of the game sends
constexpr int kAudioRate = 48000;
constexpr int kAudioSamples = 1024;

void FeedSilence(void*, Uint8* stream, int bytes) { std::memset(stream, 0, static_cast<std::size_t>(bytes)); }

// The game's speaker device, playing silence; 0 when there is none.
SDL_AudioDeviceID OpenAudio(int samples, bool paused) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return 0;
  SDL_AudioSpec want{};
  want.freq = kAudioRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = static_cast<Uint16>(samples);
  want.callback = FeedSilence;
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(
      nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device != 0 && !paused) SDL_PauseAudioDevice(device, 0);
  return device;
}
}  // namespace

int main(int argc, char** argv) {
  Uint32 seconds = 0;
  bool audio = false, paused = false, paced = false;
  int samples = kAudioSamples;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--audio") == 0) {
      audio = true;
    } else if (std::strcmp(argv[i], "--paced") == 0) {
      paced = true;
    } else if (std::strcmp(argv[i], "--paused") == 0) {
      paused = true;
    } else if (std::strcmp(argv[i], "--samples") == 0 && i + 1 < argc) {
      samples = std::atoi(argv[++i]);
    } else {
      seconds = static_cast<Uint32>(std::atoi(argv[i]));
    }
  }
  // The driver's own framebuffer (shared memory on X11), as the game shows its frames: without
  // this SDL puts a GPU renderer (a software one in Xvfb) behind the window surface.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("SDL floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        kWidth, kHeight, 0);
  SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
  if (surface == nullptr || (audio && OpenAudio(samples, paused) == 0)) {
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
        // How many frames were sent in how long: without --paced a little fewer than one every
        // 15 ms, as its sleep comes after each frame's work.
        std::printf("%u frames in %u ms\n", frame, SDL_GetTicks() - start);
        SDL_Quit();
        return 0;
      }
    }
    if (seconds != 0 && SDL_GetTicks() - start >= seconds * 1000) break;
    // One square walks along a row, each frame a new place and a new shade.
    SDL_Rect square{static_cast<int>(frame % (kWidth / kSquare)) * kSquare, kHeight / 2, kSquare, kSquare};
    SDL_FillRect(surface, &square, SDL_MapRGB(surface->format, static_cast<Uint8>(frame), 255, 255));
    SDL_UpdateWindowSurfaceRects(window, &square, 1);
    if (paced) {
      const Uint32 next = start + (frame + 1) * kFrameMillis, now = SDL_GetTicks();
      if (static_cast<Sint32>(next - now) > 0) SDL_Delay(next - now);
    } else {
      SDL_Delay(kFrameMillis);
    }
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
