// The speaker's square wave: each on and off lands on its exact sample, whatever the size of the
// buffers the audio device asks for.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>
#include <string>
#include <vector>

#include "hosts/sdl/SdlAudio.h"

namespace zb {
namespace {

constexpr std::int16_t kLevel = 1000;

// Renders `total` samples in buffers of `bufferSize`, consuming `changes` as the device would.
std::vector<std::int16_t> Render(std::vector<ToneChange> changes, const StreamClock& clock,
                                 int total, int bufferSize) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(total));
  SquareVoice voice;
  std::size_t next = 0;
  for (int first = 0; first < total; first += bufferSize) {
    const int count = std::min(bufferSize, total - first);
    next += static_cast<std::size_t>(RenderSquareWave(voice, changes.data() + next,
                                                      static_cast<int>(changes.size() - next), clock,
                                                      first, out.data() + first, count, kLevel));
  }
  EXPECT_EQ(next, changes.size());
  return out;
}

TEST(SdlAudio, ToneLastsExactlyFromItsOnToItsOffForAnyBufferSize) {
  struct Case {
    int rate;
    std::int64_t on, off;   // microseconds after the anchor
    std::int64_t firstOn;   // the first sample that sounds
    std::int64_t samples;   // how many sound
  };
  const Case cases[] = {
      {48000, 10000, 25000, 480, 720},   // a 15 ms click
      {48000, 0, 15000, 0, 720},
      {44100, 10000, 25000, 441, 662},   // 441 .. 1102: 15 ms is 661.5 samples
      {44100, 1, 15001, 1, 661},         // samples 1 .. 661: the first at or after each moment
      {22050, 5000, 5010, 111, 0},       // shorter than a sample: lands between two, sounds none
      {48000, 2000, 2021, 96, 2},        // samples 96 (2000 us) and 97 (2020.8 us)
  };
  for (const Case& c : cases) {
    StreamClock clock;
    clock.sampleRate = c.rate;
    clock.anchorMicros = 1000000;  // the stream started one second into the game's clock
    for (int bufferSize : {1, 7, 64, 256, 441, 512, 1024, 4096, 100000}) {
      SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.on << " to " << c.off
                                      << " us, buffers of " << bufferSize);
      const auto out = Render({{1000000 + c.on, 100}, {1000000 + c.off, 0}}, clock, c.rate / 10,
                              bufferSize);
      std::int64_t first = -1, sounding = 0;
      for (std::size_t i = 0; i < out.size(); ++i) {
        if (out[i] == 0) continue;
        if (first < 0) first = static_cast<std::int64_t>(i);
        ++sounding;
        EXPECT_EQ(std::abs(out[i]), kLevel);
      }
      EXPECT_EQ(sounding, c.samples);
      if (c.samples > 0) {
        EXPECT_EQ(first, c.firstOn);
      }
    }
  }
}

TEST(SdlAudio, SquareWaveHasTheRequestedFrequency) {
  StreamClock clock;  // 48000 Hz
  const auto out = Render({{0, 100}}, clock, 48000, 512);
  // 100 Hz: halves of 240 samples, rising first.
  EXPECT_EQ(out[0], kLevel);
  EXPECT_EQ(out[239], kLevel);
  EXPECT_EQ(out[240], -kLevel);
  EXPECT_EQ(out[480], kLevel);
  int flips = 0;
  for (std::size_t i = 1; i < out.size(); ++i) flips += out[i] != out[i - 1];
  EXPECT_EQ(flips, 199);  // 200 half periods in one second
  clock.sampleRate = 44100;
  const auto odd = Render({{0, 1000}}, clock, 44100, 333);
  flips = 0;
  for (std::size_t i = 1; i < odd.size(); ++i) flips += odd[i] != odd[i - 1];
  EXPECT_EQ(flips, 1999);
}

TEST(SdlAudio, LateChangeAppliesAtOnceAndRepeatedOnKeepsThePhase) {
  StreamClock clock;
  SquareVoice voice;
  std::vector<std::int16_t> out(100);
  // Stamped before the buffer: it sounds from the buffer's first sample.
  const ToneChange late[] = {{-5000, 100}};
  EXPECT_EQ(RenderSquareWave(voice, late, 1, clock, 1000, out.data(), 100, kLevel), 1);
  EXPECT_EQ(out[0], kLevel);
  // A change beyond the buffer is left for the next one.
  const ToneChange ahead[] = {{1000000, 0}};
  EXPECT_EQ(RenderSquareWave(voice, ahead, 1, clock, 1100, out.data(), 100, kLevel), 0);
  EXPECT_EQ(voice.hz, 100);
  // Off and on in the same sample: the later change wins.
  const ToneChange blip[] = {{25000, 0}, {25000, 200}};
  EXPECT_EQ(RenderSquareWave(voice, blip, 2, clock, 1200, out.data(), 100, kLevel), 2);
  EXPECT_EQ(voice.hz, 200);
}

// When PlayClicks's device has been asking for buffers for 2.5 s.
constexpr std::int64_t kLearnt = 7500000;

// A simulated audio device: it plays the stream on a clock of its own that runs `drift` fast
// (+0.02: 2 % fast) against the monotonic clock, and asks for each buffer one buffer before it
// plays, give or take `jitterMicros` at random, now and then `hiccupMicros` late. The speaker's
// clock should follow it to within `followMicros`.
struct SimulatedDevice {
  const char* name;
  double drift;
  double jitterMicros;
  double hiccupChance;
  double hiccupMicros;
  double followMicros;
};

struct PlayedChange {
  std::int64_t moment;  // game moment of the change
  std::int64_t sample;  // the sample it took effect at
  double playedAt;      // when the device played that sample, on the monotonic clock
  double expectedAt;    // when it should: its moment plus the lead and margin of its buffer
  bool late;            // its sample was in a buffer made before it was queued
};

// Plays `seconds` of the game's clicks through the speaker's render path on `device`: every
// 300 ms from 0.5 s on, a 100 Hz tone on at a game moment and off one tick (15 ms) later, each
// queued at its moment, each buffer made at its callback from what is queued by then.
std::vector<PlayedChange> PlayClicks(const SimulatedDevice& device, double seconds, unsigned seed) {
  constexpr int kRate = 48000, kBuffer = 1024;
  constexpr std::int64_t kStart = 5000000;
  const double microsPerSample = 1e6 / kRate / (1 + device.drift);
  const double lead = kBuffer * microsPerSample;
  auto playedAt = [&](std::int64_t sample) { return kStart + lead + sample * microsPerSample; };
  std::vector<ToneChange> changes;
  for (std::int64_t i = 0; 500000 + i * 300000 < seconds * 1e6; ++i) {
    const std::int64_t on = kStart + 500000 + i * 300000 + i * 1237;  // all phases of a buffer
    changes.push_back({on, 100});
    changes.push_back({on + 15000, 0});
  }
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> jitter(-device.jitterMicros, device.jitterMicros);
  std::uniform_real_distribution<double> chance(0, 1);
  DeviceClock deviceClock(kRate, kBuffer);
  SquareVoice voice;
  std::vector<std::int16_t> out(kBuffer);
  std::vector<PlayedChange> played;
  std::size_t next = 0;
  for (std::int64_t first = 0; playedAt(first) < kStart + seconds * 1e6; first += kBuffer) {
    double callback = kStart + first * microsPerSample + jitter(random);
    if (chance(random) < device.hiccupChance) callback += device.hiccupMicros;
    const auto now = static_cast<std::int64_t>(callback);
    const StreamClock clock = deviceClock.Follow(now, first, kBuffer);
    std::size_t queued = next;
    while (queued < changes.size() && changes[queued].micros <= now) ++queued;
    const int used = RenderSquareWave(voice, changes.data() + next, static_cast<int>(queued - next),
                                      clock, first, out.data(), kBuffer, kLevel);
    for (int u = 0; u < used; ++u, ++next) {
      const std::int64_t sample = clock.SampleAt(changes[next].micros);
      const std::int64_t effective = std::max(sample, first);
      played.push_back({changes[next].micros, effective, playedAt(effective),
                        changes[next].micros + lead + deviceClock.MarginMicros(), sample < first});
      // The output agrees: the tone starts or stops at that sample.
      const int at = static_cast<int>(effective - first);
      EXPECT_EQ(out[static_cast<std::size_t>(at)] != 0, changes[next].hz != 0);
      if (at > 0) {
        EXPECT_EQ(out[static_cast<std::size_t>(at - 1)] != 0, changes[next].hz == 0);
      }
    }
  }
  EXPECT_EQ(played.size(), changes.size());
  return played;
}

TEST(SdlAudio, ClicksKeepTheirLengthAndMomentsOnDevicesThatDriftOrJitter) {
  const SimulatedDevice devices[] = {
      {"exact", 0, 0, 0, 0, 100},
      {"2 % fast", 0.02, 0, 0, 0, 100},
      {"2 % slow", -0.02, 0, 0, 0, 100},
      {"jittery", 0, 1500, 0.02, 6000, 1000},
      {"2 % fast, jittery", 0.02, 1500, 0.02, 6000, 1000},
      {"2 % slow, jittery", -0.02, 1500, 0.02, 6000, 1000},
      // Callbacks up to 4 ms early or late, one in twenty 9 ms later still.
      {"0.6 % fast, very jittery", 0.006, 4000, 0.05, 9000, 2000},
  };
  for (const SimulatedDevice& device : devices) {
    for (const unsigned seed : {20261222u, 1u, 2u, 3u}) {
      SCOPED_TRACE(testing::Message() << device.name << ", seed " << seed);
      const std::vector<PlayedChange> played = PlayClicks(device, 20, seed);
      ASSERT_GT(played.size(), 100u);
      for (std::size_t i = 0; i < played.size(); ++i) {
        const PlayedChange& c = played[i];
        SCOPED_TRACE(testing::Message() << "change " << i << " at " << c.moment);
        EXPECT_FALSE(c.late) << "applied at the start of its buffer, after its sample";
        if (i % 2 == 1) {
          EXPECT_NEAR(c.playedAt - played[i - 1].playedAt, 15000, 1000) << "the click's length";
        }
        // Once it has had a few seconds of callbacks to learn from, the clock follows the device.
        if (c.moment >= kLearnt) {
          EXPECT_NEAR(c.playedAt, c.expectedAt, device.followMicros) << "the device not followed";
        }
      }
    }
  }
}

TEST(SdlAudio, DeviceClockLearnsTheRateAndMarginFromTheCallbacks) {
  for (const double drift : {0.02, -0.02, 0.006}) {
    DeviceClock clock(48000, 1024);
    const double period = 1024 * 1e6 / 48000 / (1 + drift);
    for (int k = 0; k < 1000; ++k) clock.Follow(static_cast<std::int64_t>(k * period), k * 1024, 1024);
    EXPECT_NEAR(clock.SamplesPerSecond(), 48000 * (1 + drift), 48000 * 1e-4) << drift;
    // Regular callbacks: one buffer and the safety in hand, after the first guess has fallen away.
    EXPECT_NEAR(static_cast<double>(clock.MarginMicros()), period + 2000, 200) << drift;
  }
  // A callback far off the device's clock (a stalled stream) starts the clock afresh from it.
  DeviceClock clock(48000, 1024);
  clock.Follow(0, 0, 1024);
  const StreamClock afresh = clock.Follow(5000000, 1024, 1024);
  EXPECT_EQ(afresh.anchorSample, 1024);
  EXPECT_NEAR(static_cast<double>(afresh.anchorMicros), 5000000.0 - clock.MarginMicros(), 2);
}


// A device that has been asking for a buffer every `period` for a while.
DeviceClock LearntClock(double period) {
  DeviceClock clock(48000, 1024);
  for (int k = 0; k < 500; ++k) clock.Follow(static_cast<std::int64_t>(k * period), k * 1024, 1024);
  return clock;
}

TEST(SdlAudio, ACallbackThatSleptGoesOnOrStartsAfreshWithTheSameMargin) {
  const double period = 1024 * 1e6 / 48000;
  const auto askedAt = static_cast<std::int64_t>(500 * period);
  const std::int64_t first = 500 * 1024;
  // Woken within a buffer's time: the device still had samples, the stream goes on as though
  // the callback had not slept.
  for (const std::int64_t slept : {0, 300, 15000}) {
    DeviceClock woken = LearntClock(period);
    DeviceClock awake = LearntClock(period);
    const StreamClock a = woken.Wake(askedAt, askedAt + slept, first, 1024);
    const StreamClock b = awake.Follow(askedAt, first, 1024);
    EXPECT_EQ(a.anchorMicros, b.anchorMicros) << slept;
    EXPECT_EQ(a.playMilliHz, b.playMilliHz) << slept;
  }
  // Woken later (the device ran dry): a stream afresh from the wake-up, with the rate and the
  // margin learnt, so that a change queued as it wakes sounds, once the device plays this buffer
  // with its usual lead, as long after its moment as in a stream that never stopped.
  for (const std::int64_t slept : {30000, 90000, 3000000}) {
    DeviceClock clock = LearntClock(period);
    const std::int64_t margin = clock.MarginMicros();
    const double rate = clock.SamplesPerSecond();
    const std::int64_t now = askedAt + slept;
    const StreamClock woken = clock.Wake(askedAt, now, first, 1024);
    EXPECT_NEAR(static_cast<double>(woken.anchorMicros), static_cast<double>(now - margin), 2) << slept;
    EXPECT_NEAR(clock.SamplesPerSecond(), rate, 1) << slept;
    const std::int64_t moment = now - 50;  // the tone that woke it
    const double lead = 1024 * 1e6 / 48000;
    const double playedAt = now + lead + (woken.SampleAt(moment) - first) * 1e6 / 48000;
    EXPECT_NEAR(playedAt, moment + lead + margin, 100) << slept;
    // And the stream goes on from there as before: the next callback, a buffer later, follows.
    const StreamClock next = clock.Follow(now + static_cast<std::int64_t>(period), first + 1024, 1024);
    EXPECT_NEAR(static_cast<double>(next.MicrosAt(first + 1024)), static_cast<double>(woken.MicrosAt(first + 1024)), 50);
  }
}

// The speaker through SDL's disk driver, which writes every buffer made to a file.
class DiskSpeaker : public testing::Test {
 protected:
  void SetUp() override {
    path_ = testing::TempDir() + "zb_speaker_" + testing::UnitTest::GetInstance()->current_test_info()->name() + ".raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", path_.c_str(), 1);
  }
  void TearDown() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
    std::remove(path_.c_str());
  }
  // Every sample of the file, as loud or silent.
  std::vector<bool> Loudness() const {
    std::ifstream in(path_, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<bool> loud;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) loud.push_back(bytes[i] != 0 || bytes[i + 1] != 0);
    return loud;
  }
  // The lengths of the runs of sound in the file, in samples.
  std::vector<int> Runs() const {
    std::vector<int> runs;
    int run = 0;
    for (const bool loud : Loudness()) {
      if (loud) ++run;
      if (!loud && run > 0) runs.push_back(run), run = 0;
    }
    if (run > 0) runs.push_back(run);
    return runs;
  }
  std::string path_;
};

// Waits up to `seconds` for `done`.
template <typename Done>
bool Within(double seconds, Done done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST_F(DiskSpeaker, SleepsWhileSilentAndWakesForAClickOfItsFullLength) {
  SpeakerOutput speaker;
  ASSERT_TRUE(speaker.Open());
  // Awake for its first second, then asleep: no buffers are made while it sleeps.
  EXPECT_FALSE(speaker.Asleep());
  ASSERT_TRUE(Within(4, [&] { return speaker.Asleep(); }));
  const std::int64_t made = speaker.BuffersMade();
  EXPECT_GE(made, 30) << "a second of buffers before sleeping";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(speaker.BuffersMade(), made);
  // Two clicks: one wakes it, one follows while it is awake.
  for (int click = 0; click < 2; ++click) {
    const std::int64_t on = MonotonicMicros();
    speaker.SetTone(on, 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    speaker.SetTone(on + 15000, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  EXPECT_FALSE(speaker.Asleep());
  EXPECT_GT(speaker.BuffersMade(), made);
  // Asleep again a second later; closing wakes it and returns at once.
  ASSERT_TRUE(Within(4, [&] { return speaker.Asleep(); }));
  const auto closing = std::chrono::steady_clock::now();
  speaker.Close();
  EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::milliseconds(500));
  const std::vector<int> runs = Runs();
  ASSERT_EQ(runs.size(), 2u);
  for (const int run : runs) EXPECT_NEAR(run, 720, 48) << "15 ms at 48 kHz";
}

// Woken before the clock would take the stream for stalled (a tenth of a second), the speaker must
// still start its stream afresh from the wake, not from the callback that fell asleep: the device
// ran dry meanwhile and plays the woken buffer as it comes. In the file, the buffers made as it
// wakes place the click one margin (a buffer and a little more) after the wake; a stream that
// went on from the sleep would place it the time asleep later still.
TEST_F(DiskSpeaker, AClickThatWakesItSoonIsPlacedByTheWakeNotByTheSleep) {
  SpeakerOutput speaker;
  ASSERT_TRUE(speaker.Open());
  ASSERT_TRUE(Within(4, [&] { return speaker.Asleep(); }));
  const std::int64_t made = speaker.BuffersMade();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const std::int64_t on = MonotonicMicros();
  speaker.SetTone(on, 100);
  std::this_thread::sleep_for(std::chrono::milliseconds(15));
  speaker.SetTone(on + 15000, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  speaker.Close();
  const std::vector<bool> loud = Loudness();
  const std::int64_t buffers = speaker.BuffersMade();
  ASSERT_GT(buffers, made);
  // A buffer's length: the file holds the buffers made, and at times a few samples of a last one
  // that the driver had begun to write as the device closed.
  const auto buffer = static_cast<std::int64_t>(loud.size()) / buffers;
  const auto first = std::find(loud.begin(), loud.end(), true);
  ASSERT_NE(first, loud.end()) << "the click sounded";
  // Samples from the first buffer made after the wake to the click's start.
  const std::int64_t after = (first - loud.begin()) - made * buffer;
  EXPECT_GE(after, 0);
  EXPECT_LT(after, 2 * buffer + 48 * 5) << "the click placed " << after << " samples into the woken stream";
  EXPECT_EQ(Runs().size(), 1u);
}

}  // namespace
}  // namespace zb
