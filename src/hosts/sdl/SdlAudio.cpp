// The desktop speaker: the square wave renderer, which places every on and off at its sample, and
// the SDL audio device that plays it, fed through a small queue of time-stamped changes.
#include "hosts/sdl/SdlAudio.h"

#include "hosts/sdl/SdlQuiet.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <cstdio>
#include <cstdlib>

namespace zb {
namespace {
constexpr int kWantedRate = 48000;
constexpr int kWantedSamples = 1024;
constexpr std::int64_t kMicrosPerSecond = 1000000;
constexpr std::int64_t kMilliMicrosPerSecond = 1000 * kMicrosPerSecond;
// A callback this far from where the device's clock puts it means the stream stalled or jumped
// (device suspended, machine busy): the clock starts afresh from it, keeping the rate it learnt.
constexpr double kResyncMicros = 100000;
// The loop's gains: at first those of a least-squares line through every callback so far (the
// device's rate learnt as fast as the jitter allows), then, once those fall below them, the fixed
// gains of a narrow loop, so the callbacks' jitter hardly moves the clock.
constexpr double kNarrowBandwidthHz = 0.1;
// A device this far from its nominal rate is not believed.
constexpr double kMaxRateError = 0.1;
// The margin keeps this much in hand beyond what the earliest callback needed, and falls back
// by this much per second of samples when callbacks come less early than before. The margin in
// use follows it by at most one step per buffer.
constexpr double kSafetyMicros = 2000;
constexpr double kAllowanceFallPerSecond = 2000;
constexpr double kAllowanceStepMicros = 200;
// A buffer catches up with the moments it should sound by at most this share of its length.
constexpr double kCatchUpShare = 0.02;
// The audio thread sleeps once the speaker has been silent this long: long enough that a hopping
// bag (a click every 300 ms) keeps it awake, and each click of a hop comes through a stream that
// never stopped.
constexpr std::int64_t kSleepAfterSilenceMicros = 1000000;

// Division rounding towards minus infinity, and towards plus infinity.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

}  // namespace

std::int64_t MonotonicMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t StreamClock::SampleAt(std::int64_t micros) const {
  const std::int64_t milliHz = playMilliHz != 0 ? playMilliHz : std::int64_t{sampleRate} * 1000;
  return anchorSample + CeilDiv((micros - anchorMicros) * milliHz, kMilliMicrosPerSecond);
}

std::int64_t StreamClock::MicrosAt(std::int64_t sample) const {
  const std::int64_t milliHz = playMilliHz != 0 ? playMilliHz : std::int64_t{sampleRate} * 1000;
  return anchorMicros + FloorDiv((sample - anchorSample) * kMilliMicrosPerSecond, milliHz);
}

DeviceClock::DeviceClock(int sampleRate, int bufferSamples)
    : sampleRate_(sampleRate),
      nominalMicrosPerSample_(static_cast<double>(kMicrosPerSecond) / sampleRate),
      microsPerSample_(nominalMicrosPerSample_),
      // Until callbacks have been seen, a whole buffer more in hand.
      wantedAllowance_(bufferSamples * nominalMicrosPerSample_),
      allowance_(wantedAllowance_),
      lastCount_(bufferSamples) {}

StreamClock DeviceClock::Follow(std::int64_t now, std::int64_t first, int count) {
  const double time = static_cast<double>(now);
  const double error = time - predicted_;
  // Where the device's clock puts this callback. The first one, or one far off (the stream
  // stalled or jumped), starts the clock afresh from itself.
  const bool resumed = started_ && first == expectedFirst_ && std::abs(error) <= kResyncMicros;
  double smooth = time;
  if (resumed) {
    ++callbacks_;
    const double k = static_cast<double>(callbacks_);
    const double period = lastCount_ * microsPerSample_ / kMicrosPerSecond;
    const double omega = 2 * std::numbers::pi * kNarrowBandwidthHz * period;
    const double offsetGain = std::max(std::sqrt(2.0) * omega, 2 * (2 * k - 1) / (k * (k + 1)));
    const double rateGain = std::max(omega * omega, 6 / (k * (k + 1)));
    smooth = predicted_ + offsetGain * error;
    microsPerSample_ += rateGain * error / lastCount_;
    microsPerSample_ = std::clamp(microsPerSample_, nominalMicrosPerSample_ * (1 - kMaxRateError),
                                  nominalMicrosPerSample_ * (1 + kMaxRateError));
  }
  started_ = true;
  const double span = count * microsPerSample_;
  // A callback before its smooth moment must still find every change of its buffer queued.
  const double early = std::max(0.0, smooth - time);
  wantedAllowance_ = std::max(wantedAllowance_ - kAllowanceFallPerSecond * span / kMicrosPerSecond,
                              early + kSafetyMicros);
  allowance_ += std::clamp(wantedAllowance_ - allowance_, -kAllowanceStepMicros, kAllowanceStepMicros);
  allowance_ = std::max(allowance_, early);
  predicted_ = smooth + span;
  expectedFirst_ = first + count;
  lastCount_ = count;
  // The moment this buffer's first sample should sound. The buffer starts where the last one
  // ended, so no moment is skipped (a change there would sound late); it starts earlier when the
  // margin must grow, and catches up with a later moment by playing a little faster.
  const double wanted = smooth - span - allowance_;
  const double start = resumed ? std::min(nextMoment_, wanted) : wanted;
  const double catchUp = std::min(wanted - start, kCatchUpShare * span);
  const double micros = (span + catchUp) / count;
  nextMoment_ = start + span + catchUp;
  firstMargin_ = smooth - start;
  StreamClock clock;
  clock.sampleRate = sampleRate_;
  clock.anchorSample = first;
  clock.anchorMicros = std::llround(start);
  clock.playMilliHz = std::llround(static_cast<double>(kMilliMicrosPerSecond) / micros);
  return clock;
}

StreamClock DeviceClock::Wake(std::int64_t askedAt, std::int64_t now, std::int64_t first, int count) {
  if (static_cast<double>(now - askedAt) <= count * microsPerSample_) return Follow(askedAt, first, count);
  started_ = false;
  return Follow(now, first, count);
}

std::int64_t DeviceClock::MarginMicros() const { return std::llround(firstMargin_); }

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
  deviceClock_ = DeviceClock(have.freq, have.samples);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = false;
    soundAt_ = MonotonicMicros();  // a second of callbacks first, for the clock to learn from
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void SpeakerOutput::Close() {
  if (device_ == 0) return;
  {
    // SDL waits for the callback to return, under a lock of its own: it must not sleep.
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  wake_.notify_all();
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SpeakerOutput::SetTone(std::int64_t micros, int hz) {
  if (device_ == 0 || hz == lastHz_) return;
  lastHz_ = hz;
  bool wake = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A full queue means the audio thread is not running: keep the latest state, drop the middle.
    if (queued_ == kQueueSize) --queued_;
    queue_[queued_++] = ToneChange{micros, hz};
    wake = asleep_;
  }
  if (wake) wake_.notify_one();
}

bool SpeakerOutput::Asleep() {
  std::lock_guard<std::mutex> lock(mutex_);
  return asleep_;
}

std::int64_t SpeakerOutput::BuffersMade() {
  std::lock_guard<std::mutex> lock(mutex_);
  return buffers_;
}

void SpeakerOutput::Callback(void* self, std::uint8_t* stream, int bytes) {
  static_cast<SpeakerOutput*>(self)->Render(reinterpret_cast<std::int16_t*>(stream),
                                            bytes / static_cast<int>(sizeof(std::int16_t)));
}

void SpeakerOutput::Render(std::int16_t* out, int count) {
  const std::int64_t askedAt = MonotonicMicros();
  std::unique_lock<std::mutex> lock(mutex_);
  // Silent for a while, and nothing to change: sleep here until a tone comes (or the device
  // closes) rather than wake for every buffer of silence. The buffers made before were silent
  // at their end, so the device runs dry in silence.
  const bool sleep = voice_.hz == 0 && queued_ == 0 && !closing_ && askedAt - soundAt_ >= kSleepAfterSilenceMicros;
  if (sleep) {
    asleep_ = true;
    wake_.wait(lock, [this] { return queued_ > 0 || closing_; });
    asleep_ = false;
  }
  lock.unlock();
  // The samples of this buffer sound the game's moments of one margin ago.
  const std::int64_t now = sleep ? MonotonicMicros() : askedAt;
  const StreamClock clock = sleep ? deviceClock_.Wake(askedAt, now, nextSample_, count)
                                  : deviceClock_.Follow(now, nextSample_, count);
  lock.lock();
  const int used = RenderSquareWave(voice_, queue_.data(), queued_, clock, nextSample_, out, count, kLevel);
  std::copy(queue_.begin() + used, queue_.begin() + queued_, queue_.begin());
  queued_ -= used;
  nextSample_ += count;
  ++buffers_;
  if (voice_.hz != 0 || used > 0 || sleep) soundAt_ = now;
}

}  // namespace zb
