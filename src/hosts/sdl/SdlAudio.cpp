// The desktop speaker: the square wave renderer, which places every on and off at its sample, and
// the SDL audio device that plays it, fed through a small queue of time-stamped changes.
#include "hosts/sdl/SdlAudio.h"

#include "hosts/sdl/SdlQuiet.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace zb {
namespace {
constexpr int kWantedRate = 48000;
constexpr int kWantedSamples = 1024;
constexpr std::int64_t kMicrosPerSecond = 1000000;
// Beyond this the stream has stalled or jumped (device suspended, machine busy): start afresh.
constexpr std::int64_t kResyncMicros = 100000;

// Division rounding towards minus infinity, and towards plus infinity.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

}  // namespace

std::int64_t MonotonicMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t StreamClock::SampleAt(std::int64_t micros) const {
  return anchorSample + CeilDiv((micros - anchorMicros) * sampleRate, kMicrosPerSecond);
}

std::int64_t StreamClock::MicrosAt(std::int64_t sample) const {
  return anchorMicros + FloorDiv((sample - anchorSample) * kMicrosPerSecond, sampleRate);
}

int RenderSquareWave(SquareVoice& voice, const ToneChange* changes, int changeCount,
                     const StreamClock& clock, std::int64_t first, std::int16_t* out, int count,
                     std::int16_t level) {
  int consumed = 0;
  std::int64_t nextChange = consumed < changeCount ? clock.SampleAt(changes[0].micros) : INT64_MAX;
  const std::int64_t rate = clock.sampleRate;
  for (int i = 0; i < count; ++i) {
    const std::int64_t sample = first + i;
    while (nextChange <= sample) {
      const int hz = std::max(changes[consumed].hz, 0);
      if (hz != 0 && voice.hz == 0) {
        voice.phase = 0;  // every tone starts on the rising half of its wave
        voice.high = true;
      }
      voice.hz = hz;
      ++consumed;
      nextChange = consumed < changeCount ? clock.SampleAt(changes[consumed].micros) : INT64_MAX;
    }
    if (voice.hz == 0) {
      out[i] = 0;
      continue;
    }
    out[i] = voice.high ? level : static_cast<std::int16_t>(-level);
    // Each sample is 2 * hz units of a half period of `rate` units.
    voice.phase += 2 * static_cast<std::int64_t>(voice.hz);
    while (voice.phase >= rate) {
      voice.phase -= rate;
      voice.high = !voice.high;
    }
  }
  return consumed;
}

bool SpeakerOutput::Open() {
  // ALSA above all prints its complaints about a missing sound card.
  QuietStandardError quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = kWantedRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kWantedSamples;
  want.callback = &SpeakerOutput::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have,
                                SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  clock_.sampleRate = have.freq;
  const std::int64_t bufferMicros = std::int64_t{have.samples} * kMicrosPerSecond / have.freq;
  // The changes of a buffer's span must all be known when it is rendered: two buffers' worth
  // covers a callback that comes early or two that come back to back.
  latencyMicros_ = 2 * bufferMicros + 10000;
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SpeakerOutput::Close() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SpeakerOutput::SetTone(std::int64_t micros, int hz) {
  if (device_ == 0 || hz == lastHz_) return;
  lastHz_ = hz;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A full queue means the audio thread is not running: keep the latest state, drop the middle.
    if (queued_ == kQueueSize) --queued_;
    queue_[queued_++] = ToneChange{micros, hz};
  }
}

void SpeakerOutput::Callback(void* self, std::uint8_t* stream, int bytes) {
  static_cast<SpeakerOutput*>(self)->Render(reinterpret_cast<std::int16_t*>(stream),
                                            bytes / static_cast<int>(sizeof(std::int16_t)));
}

void SpeakerOutput::Render(std::int16_t* out, int count) {
  // The samples of this buffer sound the game's moments from `latencyMicros_` ago on.
  const std::int64_t wanted = MonotonicMicros() - latencyMicros_;
  const std::int64_t error = wanted - clock_.MicrosAt(nextSample_);
  if (!anchored_ || std::llabs(error) > kResyncMicros) {
    clock_.anchorSample = nextSample_;
    clock_.anchorMicros = wanted;
    anchored_ = true;
  } else {
    // Follow the monotonic clock slowly: callback jitter averages out, drift cannot build up.
    clock_.anchorMicros += error / 256;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  const int used = RenderSquareWave(voice_, queue_.data(), queued_, clock_, nextSample_, out, count, kLevel);
  std::copy(queue_.begin() + used, queue_.begin() + queued_, queue_.begin());
  queued_ -= used;
  nextSample_ += count;
}

}  // namespace zb
