// The PC speaker on the desktop: a square wave through SDL audio, switched on and off at the
// moments the game asked for, whatever the size of the audio buffer.
// Supports:
//  - tone changes stamped with the monotonic clock, queued without allocation, each landing on
//    its exact sample: a one-tick click lasts one tick, never lost nor cut short;
//  - the device's own clock followed from the moments its callbacks come, its rate as well as its
//    offset, so a device that runs fast or slow against the monotonic clock (by per cent) leaves
//    no standing error, and the callbacks' jitter is smoothed out;
//  - a margin between a game moment and its sample sized from the callbacks seen: one buffer and
//    the most they came early, so every change is queued before the buffer that holds it;
//  - the audio thread asleep while the speaker has been silent for a second: it then makes no
//    buffers at all (a device woken for every buffer costs a quarter of what the whole window
//    does), and a tone wakes it with the same margin between a game moment and its sample;
//  - no audio device at all: the game runs on in silence.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace zb {

// The monotonic clock that the desktop host and the speaker share, in microseconds.
std::int64_t MonotonicMicros();

// One change of the speaker: from `micros` on (monotonic clock), a square wave of `hz`, 0 = off.
struct ToneChange {
  std::int64_t micros;
  int hz;
};

// The mapping between sample numbers of the stream and the monotonic clock.
struct StreamClock {
  int sampleRate = 48000;         // the stream's own rate: the square wave is built on it
  std::int64_t anchorSample = 0;  // this sample plays the moment `anchorMicros` of the game
  std::int64_t anchorMicros = 0;
  // How fast the device plays the samples as the monotonic clock measures it, in thousandths of a
  // sample per second; 0: exactly `sampleRate`.
  std::int64_t playMilliHz = 0;

  // The first sample that plays at or after the game moment `micros`.
  std::int64_t SampleAt(std::int64_t micros) const;
  // The game moment that sample `sample` plays (rounded down to a microsecond).
  std::int64_t MicrosAt(std::int64_t sample) const;
};

// Follows the audio device's clock from the moments its callbacks come and gives, for each
// buffer, the game moments its samples sound. A second-order loop on the callback times (an
// offset and a rate term; least-squares gains at first, then those of a narrow loop) follows a
// device that runs fast or slow without a standing error and smooths the callbacks' jitter. The
// margin between a game moment and its sample is one buffer plus the most the callbacks came
// early on that smooth clock, and a little more: every change of a buffer's span is queued by
// the time the buffer is made. The margin in use moves towards that by a small step per buffer,
// and each buffer starts at the moment the last one ended, catching up by playing at most 2 %
// faster, so no moment is skipped and no click changes its length by more than a fraction of a
// millisecond; only a callback earlier than the whole margin in use makes it jump, back, as far
// as that callback needs.
class DeviceClock {
 public:
  DeviceClock(int sampleRate, int bufferSamples);
  // The device asks at `now` (monotonic microseconds) for `count` samples from `first` on: the
  // clock that places those samples.
  StreamClock Follow(std::int64_t now, std::int64_t first, int count);
  // The same after the callback that came at `askedAt` slept until `now`, the device starved of
  // samples meanwhile. Within one buffer's time the device still had samples to play: the stream
  // goes on as though the callback had come when it asked. Later the device has run dry and plays
  // the buffer as it comes, like a stream started afresh: the clock starts again from `now`,
  // keeping the rate and the margin it learnt, so a change sounds as long after its moment as
  // ever.
  StreamClock Wake(std::int64_t askedAt, std::int64_t now, std::int64_t first, int count);
  // The device's rate by the monotonic clock, in samples per second.
  double SamplesPerSecond() const { return 1e6 / microsPerSample_; }
  // How long before the last callback lies the game moment its first sample sounds.
  std::int64_t MarginMicros() const;

 private:
  int sampleRate_;
  double nominalMicrosPerSample_;
  bool started_ = false;
  std::int64_t callbacks_ = 0;     // since the loop started: its gains narrow with them
  double predicted_ = 0;           // when the next callback should come
  double microsPerSample_;         // the device's rate
  std::int64_t expectedFirst_ = 0;  // the first sample the next callback should ask for
  double wantedAllowance_;         // the margin beyond one buffer that the callbacks call for
  double allowance_;               // the margin beyond one buffer in use, moving towards it
  double nextMoment_ = 0;          // the moment the next buffer's first sample sounds
  double firstMargin_ = 0;         // how far the last buffer's first moment lay before its callback
  int lastCount_ = 0;
};

// The speaker's running state between two buffers.
struct SquareVoice {
  int hz = 0;
  std::int64_t phase = 0;  // position within the period, in units of 1 / (2 * sampleRate) s
  bool high = true;
};

// Fills `out[0 .. count)`, samples `first` to `first + count - 1` of the stream, applying the
// changes `changes[0 .. changeCount)` (sorted by time) at their samples. A change stamped before
// `first` applies from `first` on. Gives how many changes it consumed (those whose sample is below
// `first + count`). Pure: depends only on its arguments and `voice`.
int RenderSquareWave(SquareVoice& voice, const ToneChange* changes, int changeCount,
                     const StreamClock& clock, std::int64_t first, std::int16_t* out, int count,
                     std::int16_t level);

// The audio device and the queue of changes between the game's thread and the audio thread.
class SpeakerOutput {
 public:
  SpeakerOutput() = default;
  ~SpeakerOutput() { Close(); }
  SpeakerOutput(const SpeakerOutput&) = delete;
  SpeakerOutput& operator=(const SpeakerOutput&) = delete;

  // Opens the default device; false (and silence from then on) when there is none.
  bool Open();
  void Close();
  // The speaker plays `hz` (0: off) from the moment `micros` of the monotonic clock on.
  void SetTone(std::int64_t micros, int hz);
  bool IsOpen() const { return device_ != 0; }
  // Whether the audio thread sleeps, waiting for a tone, and how many buffers it has made.
  bool Asleep();
  std::int64_t BuffersMade();

  static constexpr std::int16_t kLevel = 5000;  // a moderate level: about -16 dB of full scale

 private:
  static void Callback(void* self, std::uint8_t* stream, int bytes);
  void Render(std::int16_t* out, int count);

  static constexpr int kQueueSize = 64;
  std::uint32_t device_ = 0;
  std::mutex mutex_;  // guards the queue and the sleep's state below
  std::condition_variable wake_;
  std::array<ToneChange, kQueueSize> queue_{};
  int queued_ = 0;
  bool asleep_ = false;   // the audio thread waits in its callback for a change
  bool closing_ = false;  // the device is being closed: the callback must not sleep
  std::int64_t buffers_ = 0;
  int lastHz_ = 0;
  // Owned by the audio thread once the device runs.
  SquareVoice voice_;
  DeviceClock deviceClock_{48000, 1024};
  std::int64_t nextSample_ = 0;
  std::int64_t soundAt_ = 0;  // the last moment a buffer had the speaker on, or changed it
};

}  // namespace zb
