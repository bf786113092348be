// The replay file: what is written reads back as it was and plays back the same; a file that is
// not a whole, sound replay is refused with a line that says what is wrong; writing is atomic.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "replay/ReplayFile.h"
#include "support/ReplayBed.h"

namespace zb::test {
namespace {

using replay::DecodeLog;
using replay::EncodeLog;
using replay::InputLog;

std::filesystem::path Scratch(const std::string& name) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("zb-replay-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  return dir / name;
}

InputLog Roundtrip(const InputLog& log) {
  const std::vector<std::uint8_t> bytes = EncodeLog(log);
  InputLog back;
  std::string error;
  EXPECT_TRUE(DecodeLog(bytes.data(), bytes.size(), back, error)) << error;
  return back;
}

TEST(ReplayFile, ALogReadsBackAsItWasAndStillPlays) {
  Recorded rec = Record(Demonstration(3));
  rec.log.gameVersion = "1.0.0";
  rec.log.flags = replay::kComputerRed | replay::kComputerGreen;
  const std::vector<std::uint8_t> bytes = EncodeLog(rec.log);
  EXPECT_LT(bytes.size(), 16u * 1024) << "a whole computer match in a few kilobytes";
  const InputLog back = Roundtrip(rec.log);
  EXPECT_TRUE(back == rec.log);
  const PlayedBack played = PlayBack(back);
  EXPECT_EQ(played.end, replay::PlaybackEnd::Finished) << played.difference.what;
  EXPECT_TRUE(played.frames == rec.frames);
}

TEST(ReplayFile, EveryKindOfRecordSurvives) {
  InputLog log;
  log.gameVersion = "9.9.9-test";
  log.flags = replay::kRandomDraws | replay::kComputerGreen;
  log.seeded = true;
  log.seed = 0xFEDCBA9876543210ull;
  log.keys = {{0, CharKey(' '), false},     {5, ExtendedKey(kScanUp), false}, {5, KeyPress{0, 0}, false},
              {9, {}, true},               {40, CharKey('w'), false},        {1ull << 40, CharKey('x'), false}};
  log.checks = {{9, 3, 0xDEADBEEF}, {40, 17, 0}, {1ull << 40, 99, 1}};
  log.draws = {0, 149, 639, 0x7FFFFFFF};
  log.waits = {{1, 9, 1500, 7}, {10, 40, 0, 1}, {40, 1ull << 40, UINT32_MAX, 300}};
  for (bool finished : {false, true}) {
    log.finished = finished;
    log.endStep = (1ull << 40) + 1;
    log.exitCode = finished ? 255 : 0;
    EXPECT_TRUE(Roundtrip(log) == log) << finished;
  }
  // A wait whose key came in its first look has no full look: only the second version says so,
  // and only a log that holds one is written in it, so older readers take every other.
  EXPECT_EQ(EncodeLog(log)[4], 1);
  log.waits.insert(log.waits.begin() + 1, {20, 20, 900, 0});
  EXPECT_EQ(EncodeLog(log)[4], 2);
  EXPECT_TRUE(Roundtrip(log) == log);
}

// Each way a file can be wrong gives its own few words; none is trusted.
TEST(ReplayFile, BadBytesAreRefusedWithWhatIsWrong) {
  InputLog log;
  log.seeded = true;
  log.keys = {{3, CharKey('a'), false}};
  log.checks = {{7, 2, 5}};
  log.finished = true;
  log.endStep = 8;
  const std::vector<std::uint8_t> good = EncodeLog(log);
  auto withCrc = [](std::vector<std::uint8_t> bytes) {
    // A body changed on purpose, its CRC made right again, so that the parser itself must refuse it.
    bytes.resize(bytes.size() - 4);
    const std::uint32_t crc = replay::Crc32(bytes.data(), bytes.size());
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    return bytes;
  };
  std::vector<std::uint8_t> newer = good;
  newer[4] = replay::kFormatVersion + 1;
  std::vector<std::uint8_t> flipped = good;
  flipped[good.size() / 2] ^= 0x40;
  std::vector<std::uint8_t> unknownRecord = good;
  unknownRecord.insert(unknownRecord.end() - 4 - 2, 0x07);  // type 7 before the end record
  std::vector<std::uint8_t> trailing = good;
  trailing.insert(trailing.end() - 4, 0x00);
  std::vector<std::uint8_t> badFlags = good;
  badFlags[5] = 0x40;
  InputLog firstLookWait = log;
  firstLookWait.waits = {{3, 3, 900, 0}};
  std::vector<std::uint8_t> firstLookInFormat1 = EncodeLog(firstLookWait);
  firstLookInFormat1[4] = 1;
  // Made from nothing: the magic, format 1, `body`, and a right CRC.
  auto file = [&withCrc](std::vector<std::uint8_t> body) {
    std::vector<std::uint8_t> bytes = {'Z', 'B', 'R', 'P', 1};
    bytes.insert(bytes.end(), body.begin(), body.end());
    bytes.resize(bytes.size() + 4);
    return withCrc(bytes);
  };
  const std::vector<std::uint8_t> noSeed(8, 0);
  // A count of 2^40 random numbers with a handful of bytes after it, and a version string of 60
  // bytes with 3 left: neither count is believed past the bytes there are.
  std::vector<std::uint8_t> manyDraws = {replay::kRandomDraws};
  manyDraws.insert(manyDraws.end(), noSeed.begin(), noSeed.end());
  manyDraws.insert(manyDraws.end(), {0, 0x03, 0x80, 0x80, 0x80, 0x80, 0x80, 0x20, 1, 2, 3, 0x04});
  std::vector<std::uint8_t> longVersion = {0};
  longVersion.insert(longVersion.end(), noSeed.begin(), noSeed.end());
  longVersion.insert(longVersion.end(), {60, 'a', 'b', 'c'});
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* says;
  };
  const Case cases[] = {
      {"empty", {}, "the file is empty"},
      {"wrong magic", {'P', 'K', 3, 4, 1, 0, 0}, "not a replay file"},
      {"text", {'h', 'e', 'l', 'l', 'o', '\n'}, "not a replay file"},
      {"magic only", {'Z', 'B', 'R', 'P'}, "the file is cut short"},
      {"newer format", newer, "made by a newer version of the game (replay format 3; this one reads format 2)"},
      {"truncated", std::vector<std::uint8_t>(good.begin(), good.end() - 3), "the file is cut short or damaged (its checksum is wrong)"},
      {"a bit flipped", flipped, "the file is cut short or damaged (its checksum is wrong)"},
      {"an unknown record", withCrc(unknownRecord), "damaged (an unknown record at byte"},
      {"bytes after the end", withCrc(trailing), "damaged (bytes after the end at byte"},
      {"unknown options", withCrc(badFlags), "damaged (unknown options at byte 5)"},
      {"a wait with no full look in format 1", withCrc(firstLookInFormat1), "damaged (a bad wait at byte"},
      {"no end record", withCrc(std::vector<std::uint8_t>(good.begin(), good.end() - 6)), "damaged (a bad"},
      {"more random numbers than bytes", file(manyDraws), "damaged (bad random numbers at byte 15)"},
      {"a version longer than the file", file(longVersion), "damaged (a bad version string at byte 14)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputLog out;
    std::string error;
    EXPECT_FALSE(DecodeLog(c.bytes.data(), c.bytes.size(), out, error));
    EXPECT_EQ(error.rfind(c.says, 0), 0u) << error;
  }
}

TEST(ReplayFile, FilesAreWrittenWholeAndReadWithinBounds) {
  InputLog log;
  log.seeded = true;
  log.keys = {{3, CharKey('a'), false}};
  log.endStep = 4;
  const std::filesystem::path path = Scratch("whole.zbr");
  std::string error;
  ASSERT_TRUE(replay::WriteLogFile(path.string(), log, error)) << error;
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".part"));
  InputLog back;
  ASSERT_TRUE(replay::ReadLogFile(path.string(), back, error)) << error;
  EXPECT_TRUE(back == log);

  // Written again over itself, as the recorder does at every round's end, under a name in
  // several scripts given in UTF-8: the newer log replaces the older under that very name.
  const std::filesystem::path namedPath = Scratch("") / u8"rüpläy-Запись.zbr";
  const std::u8string utf8 = namedPath.u8string();
  const std::string named(utf8.begin(), utf8.end());
  ASSERT_TRUE(replay::WriteLogFile(named, log, error)) << error;
  InputLog longer = log;
  longer.keys.push_back({4, CharKey('b'), false});
  longer.endStep = 9;
  ASSERT_TRUE(replay::WriteLogFile(named, longer, error)) << error;
  ASSERT_TRUE(replay::ReadLogFile(named, back, error)) << error;
  EXPECT_TRUE(back == longer);
  EXPECT_TRUE(std::filesystem::exists(namedPath));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(namedPath) += ".part"));

  EXPECT_FALSE(replay::WriteLogFile((Scratch("") / "no-such-dir" / "x.zbr").string(), log, error));
  EXPECT_EQ(error, "cannot be written: No such file or directory");
  EXPECT_FALSE(replay::ReadLogFile((Scratch("") / "missing.zbr").string(), back, error));
  EXPECT_EQ(error, "cannot be read: No such file or directory");
  EXPECT_FALSE(replay::ReadLogFile(Scratch("").string(), back, error)) << "a directory";
  {
    // Far more than a replay may hold: refused after reading just past the limit.
    std::ofstream huge(Scratch("huge.zbr"), std::ios::binary);
    huge.write("ZBRP\x01", 5);
    huge.seekp(static_cast<std::streamoff>(replay::kMaxFileBytes * 4));
    huge.put('\0');
  }
  EXPECT_FALSE(replay::ReadLogFile(Scratch("huge.zbr").string(), back, error));
  EXPECT_EQ(error, "the file is too large for a replay");
  std::filesystem::remove_all(Scratch(""));
}

}  // namespace
}  // namespace zb::test

namespace zb::test {
namespace {

// The replays recorded in the desktop's window and in the browser play back here, each round as
// it was recorded, at every pace: the pace changes how long the waits last, never a step.
TEST(ReplayFile, RecordingsOfTheOtherHostsPlayBackHereAtEveryPace) {
  int played = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ZB_REPLAY_FILES)) {
    if (entry.path().extension() != ".zbr") continue;
    SCOPED_TRACE(entry.path().filename().string());
    InputLog log;
    std::string error;
    ASSERT_TRUE(replay::ReadLogFile(entry.path().string(), log, error)) << error;
    EXPECT_GE(log.checks.size(), 2u) << "a round and the end";
    for (int pace : {1, 2, 4, 0}) {
      SCOPED_TRACE(pace);
      const PlayedBack back = PlayBack(log, [pace](Scenario& s) { s.machine.console.SetPace(pace); });
      EXPECT_EQ(back.end, replay::PlaybackEnd::Finished) << back.difference.what;
      EXPECT_EQ(back.exitCode, log.exitCode);
    }
    ++played;
  }
  EXPECT_GE(played, 4) << "the desktop's and the browser's recordings in " << ZB_REPLAY_FILES;
}

}  // namespace
}  // namespace zb::test
