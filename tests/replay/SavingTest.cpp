// Saving replays: each save is whole and on the disk before it takes the file's name, under a
// name of its own beside the file, so that any name that fits can be recorded and two games
// cannot mix their saves; a failed save leaves the older file and nothing else; a recording keeps
// an older file until its first round, says at once when a save fails, and ends with 2 when the
// last one does; a playback ends as the game does without one when the window cannot open, and
// says so when its file alone chose an exit code that is not the game's.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "replay/DiskFile.h"
#include "replay/ReplayFile.h"
#include "replay/ReplaySession.h"
#include "support/ReplayBed.h"

namespace zb::test {
namespace {

namespace fs = std::filesystem;
using replay::InputLog;

// A folder of the test's own, empty at the start.
fs::path Folder(const std::string& name) {
  const fs::path dir = fs::temp_directory_path() / ("zb-saving-" + std::to_string(getpid())) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::vector<std::string> Listing(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

InputLog SmallLog(const std::string& version) {
  InputLog log;
  log.gameVersion = version;
  log.seeded = true;
  log.keys = {{3, CharKey('a'), false}};
  log.endStep = 4;
  return log;
}

InputLog Read(const fs::path& path) {
  InputLog log;
  std::string error;
  EXPECT_TRUE(replay::ReadLogFile(path.string(), log, error)) << error;
  return log;
}

// Puts a probe on the disk calls for the test's length.
struct ProbeFor {
  explicit ProbeFor(replay::DiskProbe probe) { replay::SetDiskProbe(std::move(probe)); }
  ~ProbeFor() { replay::SetDiskProbe({}); }
  ProbeFor(const ProbeFor&) = delete;
  ProbeFor& operator=(const ProbeFor&) = delete;
};

TEST(Saving, TheBytesReachTheDiskBeforeTheNameAndTheNameAfter) {
  const fs::path dir = Folder("order");
  std::vector<std::string> calls;
  ProbeFor probe([&calls](const char* call) {
    calls.emplace_back(call);
    return 0;
  });
  std::string error;
  ASSERT_TRUE(replay::WriteLogFile((dir / "x.zbr").string(), SmallLog("new"), error)) << error;
  EXPECT_EQ(calls, (std::vector<std::string>{"create", "write", "sync", "close", "rename", "sync folder"}));
  EXPECT_EQ(Listing(dir), std::vector<std::string>{"x.zbr"});

  // A trial before a recording: the same save, removed again, the file there left as it was.
  calls.clear();
  ASSERT_TRUE(replay::TryLogFile((dir / "x.zbr").string(), SmallLog("trial"), error)) << error;
  EXPECT_EQ(calls, (std::vector<std::string>{"create", "write", "sync", "close", "remove"}));
  EXPECT_EQ(Read(dir / "x.zbr").gameVersion, "new");
  EXPECT_EQ(Listing(dir), std::vector<std::string>{"x.zbr"});
}

// The disk full (or any error) at each call: the older file stays whole, nothing is left beside
// it, and the error says why.
TEST(Saving, AFailedSaveLeavesTheOlderFileAndNothingElse) {
  for (const char* failing : {"create", "write", "sync", "close", "rename"}) {
    SCOPED_TRACE(failing);
    const fs::path dir = Folder("failing");
    std::string error;
    ASSERT_TRUE(replay::WriteLogFile((dir / "x.zbr").string(), SmallLog("old"), error)) << error;
    ProbeFor probe([failing](const char* call) { return std::strcmp(call, failing) == 0 ? ENOSPC : 0; });
    EXPECT_FALSE(replay::WriteLogFile((dir / "x.zbr").string(), SmallLog("new"), error));
    EXPECT_EQ(error, "cannot be written: No space left on device");
    EXPECT_EQ(Read(dir / "x.zbr").gameVersion, "old");
    EXPECT_EQ(Listing(dir), std::vector<std::string>{"x.zbr"});
  }
}

TEST(Saving, AnyNameThatFitsIsWrittenAndTwoWritersNeverShareAFile) {
  const fs::path dir = Folder("names");
  std::string error;
  for (std::size_t length : {250u, 251u, 255u}) {
    SCOPED_TRACE(length);
    const fs::path path = dir / (std::string(length - 4, 'n') + ".zbr");
    ASSERT_TRUE(replay::WriteLogFile(path.string(), SmallLog("long"), error)) << error;
    EXPECT_EQ(Read(path).gameVersion, "long");
    ASSERT_TRUE(replay::WriteLogFile(path.string(), SmallLog("longer"), error)) << error;
    EXPECT_EQ(Read(path).gameVersion, "longer");
    fs::remove(path);
  }
#ifndef _WIN32
  // One byte more than a POSIX file system's name holds (Windows counts its names otherwise).
  EXPECT_FALSE(replay::TryLogFile((dir / (std::string(256, 'n'))).string(), SmallLog("x"), error));
  EXPECT_EQ(error, "cannot be written: File name too long");
#endif

  // Another game saves the same name whole while this one is half way through its own save:
  // both saves succeed, and the file is the one renamed last, whole.
  const std::string shared = (dir / "shared.zbr").string();
  bool inside = false;
  bool otherSaved = false;
  ProbeFor probe([&](const char* call) {
    if (!inside && std::strcmp(call, "write") == 0) {
      inside = true;
      std::string otherError;
      otherSaved = replay::WriteLogFile(shared, SmallLog("other game"), otherError);
      EXPECT_TRUE(otherSaved) << otherError;
    }
    return 0;
  });
  EXPECT_TRUE(replay::WriteLogFile(shared, SmallLog("this game"), error)) << error;
  EXPECT_TRUE(otherSaved);
  EXPECT_EQ(Read(shared).gameVersion, "this game");
  EXPECT_EQ(Listing(dir), std::vector<std::string>{"shared.zbr"});
}

// A FIFO with no writer, a folder or a device is refused at once, to read and to replace.
TEST(Saving, OnlyRegularFilesAreReadOrReplaced) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no FIFOs, and a folder there is refused as it is opened";
#else
  const fs::path dir = Folder("kinds");
  const fs::path fifo = dir / "fifo.zbr";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  fs::create_directories(dir / "folder.zbr");
  for (const fs::path& path : {fifo, dir / "folder.zbr", fs::path("/dev/null")}) {
    SCOPED_TRACE(path.string());
    InputLog log;
    std::string error;
    EXPECT_FALSE(replay::ReadLogFile(path.string(), log, error));
    EXPECT_EQ(error, "cannot be read: not a regular file");
    EXPECT_FALSE(replay::TryLogFile(path.string(), SmallLog("x"), error));
    EXPECT_EQ(error, "cannot be written: not a regular file");
    EXPECT_FALSE(replay::WriteLogFile(path.string(), SmallLog("x"), error));
    EXPECT_EQ(error, "cannot be written: not a regular file");
  }
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_EQ(Listing(dir), (std::vector<std::string>{"fifo.zbr", "folder.zbr"}));
#endif
}

// Five rounds and Alt+Q, nobody steering: a round ends every 149 ticks with a crash.
void FiveRounds(Scenario& s) {
  for (int wait = 0; wait < 20; ++wait) s.host.KeyWhenWaiting(CharKey(' '));
  s.host.KeyAtTick(700, ExtendedKey(kScanAltQ));
}

struct RecordedHere {
  int code = -1;
  std::string errors;
  std::vector<std::pair<int, std::string>> statuses;  // with the tick at which each came
};

// Records FiveRounds into `path` through RecordRun, with `atTick` called at every tick.
RecordedHere RecordInto(const fs::path& path, const std::function<void(Scenario&)>& script,
                        const std::function<void(int)>& atTick = {}) {
  RecordedHere out;
  Scenario s;
  script(s);
  int tick = 0;
  s.host.OnPause([&](int t) {
    tick = t;
    if (atTick) atTick(t);
  });
  replay::RecordNotes notes;
  notes.shownPath = "SHOWN";
  notes.status = [&](const std::string& text) { out.statuses.emplace_back(tick, text); };
  InputLog header;
  header.gameVersion = "test";
  testing::internal::CaptureStderr();
  out.code = replay::RecordRun(
      s.machine, path.string(), header,
      [&s] {
        s.Run();
        return s.exitCode;
      },
      "zb_test", true, notes);
  out.errors = testing::internal::GetCapturedStderr();
  return out;
}

TEST(Saving, ARecordingKeepsTheOlderFileUntilItsFirstRound) {
  const fs::path dir = Folder("keep");
  const fs::path path = dir / "match.zbr";
  std::string error;
  ASSERT_TRUE(replay::WriteLogFile(path.string(), SmallLog("older match"), error));
  ASSERT_TRUE(replay::PrepareRecording(path.string(), SmallLog("header"), error)) << error;
  EXPECT_EQ(Read(path).gameVersion, "older match");
  // What the file holds in round 1 and in round 2: its version and its rounds.
  std::vector<std::pair<std::string, std::size_t>> held;
  const RecordedHere rec = RecordInto(path, FiveRounds, [&](int tick) {
    if (tick != 100 && tick != 200) return;
    const InputLog now = Read(path);
    held.emplace_back(now.gameVersion, now.checks.size());
  });
  EXPECT_EQ(rec.code, 0);
  EXPECT_EQ(rec.errors, "");
  const std::vector<std::pair<std::string, std::size_t>> expected = {{"older match", 0}, {"test", 1}};
  EXPECT_EQ(held, expected);
  EXPECT_TRUE(Read(path).finished);
  EXPECT_EQ(Listing(dir), std::vector<std::string>{"match.zbr"});
}

// The disk fills in round 2: the caption hears of it at round 2's end, and the file keeps round 1.
// Given room again before the end, the file is whole at the end and the line says a save failed;
// given none, the last save fails too and the program ends with 2, not with the match's code.
TEST(Saving, AFailedSaveIsSaidAtOnceAndTheLastOneEndsWith2) {
  const std::string full = "replay not saved (cannot be written: No space left on device)";
  struct Case {
    const char* name;
    int roomAgainAt;  // the tick from which the disk has room again
    int code;
    std::vector<std::string> statuses;
    std::string errors;
  };
  const Case cases[] = {
      {"room again in round 4", 500, 0, {full, ""},
       "zb_test: the replay SHOWN could not be saved at a round's end (cannot be written: No space left on "
       "device); saved at the end\n"},
      {"no room to the end", 1 << 30, replay::kFileErrorExit, {full},
       "zb_test: the replay SHOWN cannot be written: No space left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = Folder("full");
    const fs::path path = dir / "match.zbr";
    bool diskFull = false;
    ProbeFor probe([&diskFull](const char* call) { return diskFull && std::strcmp(call, "write") == 0 ? ENOSPC : 0; });
    std::size_t checksAtRound3 = 0;
    const RecordedHere rec = RecordInto(path, FiveRounds, [&](int tick) {
      diskFull = tick >= 200 && tick < c.roomAgainAt;
      if (tick == 400) checksAtRound3 = Read(path).checks.size();
    });
    EXPECT_EQ(rec.code, c.code);
    EXPECT_EQ(rec.errors, c.errors);
    ASSERT_EQ(rec.statuses.size(), c.statuses.size());
    for (std::size_t i = 0; i < c.statuses.size(); ++i) EXPECT_EQ(rec.statuses[i].second, c.statuses[i]);
    EXPECT_GT(rec.statuses[0].first, 290) << "at round 2's end";
    EXPECT_LT(rec.statuses[0].first, 310) << "at round 2's end";
    EXPECT_EQ(checksAtRound3, 1u) << "round 1 kept";
    EXPECT_EQ(Read(path).finished, c.code == 0);
    EXPECT_EQ(Listing(dir), std::vector<std::string>{"match.zbr"});
  }
}

// With no window the game ends at once with 1 and says nothing more than without a replay; an
// older file to record over stays, and a playback is not called a difference.
TEST(Saving, AWindowThatCannotOpenEndsWithItsOwnCode) {
  const fs::path dir = Folder("nowindow");
  const fs::path path = dir / "match.zbr";
  std::string error;
  ASSERT_TRUE(replay::WriteLogFile(path.string(), SmallLog("older match"), error));
  const RecordedHere rec = RecordInto(path, [](Scenario& s) { s.host.FailOpenScreen(); });
  EXPECT_EQ(rec.code, 1);
  EXPECT_EQ(rec.errors, "");
  EXPECT_EQ(Read(path).gameVersion, "older match");

  const Recorded match = Record(FiveRounds);
  Scenario s;
  s.host.FailOpenScreen();
  testing::internal::CaptureStderr();
  const int code = replay::PlayRun(s.machine, match.log, "SHOWN", 0,
                                   [&s] {
                                     s.Run();
                                     return s.exitCode;
                                   },
                                   "zb_test");
  EXPECT_EQ(code, 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A run ended from outside ends where its file says, with the code its file gives: a code the
// game never ends with is said in a line, the program's own codes for faults above all.
TEST(Saving, AnExitCodeOnlyTheFileGivesIsSaid) {
  Recorded rec = Record([](Scenario& s) {
    s.host.KeyWhenWaiting(CharKey(' '));
    s.host.OnPause([](int tick) {
      if (tick == 100) throw ProgramExit{0};
    });
  });
  ASSERT_TRUE(rec.log.finished);
  struct Case {
    int code;
    const char* line;
  };
  const Case cases[] = {
      {0, ""},
      {255, ""},
      {2, "zb_test: SHOWN: the replay played to its end, where its file says the game ended with exit code 2\n"},
      {3, "zb_test: SHOWN: the replay played to its end, where its file says the game ended with exit code 3\n"},
      {1, "zb_test: SHOWN: the replay played to its end, where its file says the game ended with exit code 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    rec.log.exitCode = c.code;
    Scenario s;
    s.host.RandomFallback(std::nullopt);
    testing::internal::CaptureStderr();
    const int code = replay::PlayRun(s.machine, rec.log, "SHOWN", 0,
                                     [&s] {
                                       s.Run();
                                       return s.exitCode;
                                     },
                                     "zb_test");
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.line);
  }
}

}  // namespace
}  // namespace zb::test
