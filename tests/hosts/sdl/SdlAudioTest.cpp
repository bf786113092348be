// The speaker's square wave: each on and off lands on its exact sample, whatever the size of the
// buffers the audio device asks for.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zb
