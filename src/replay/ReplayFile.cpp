// The replay file's encoding: a header, then records in step order with the steps delta-encoded
// as variable-length integers, an end record, and a CRC-32 of everything before it.
#include "replay/ReplayFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "replay/DiskFile.h"

namespace zb::replay {
namespace {

// The record types, in the low three bits of each record's first number; the step's advance
// from the record before is the rest.
enum Record : std::uint8_t {
  kKeyRecord = 0,    // then the key: character + 256 * scan code
  kBreakRecord = 1,  // Ctrl-Break
  kCheckRecord = 2,  // then the tick, then the screen's checksum in four bytes
  kDrawsRecord = 3,  // then the count, then each random number drawn
  kCutEnd = 4,       // the end of a log saved at a round's end: its step is the end step
  kFinishedEnd = 5,  // the end of a finished run: its step is the end step, then the exit code
  kWaitRecord = 6,   // a wait's length: steps back to its first look, milliseconds, full looks
};
constexpr int kRecordBits = 3;
constexpr std::uint32_t kKnownFlags = kComputerRed | kComputerGreen | kRandomDraws;
constexpr std::uint32_t kSeededFlag = 1u << 31;  // in the file only: the log has a seed

class Writer {
 public:
  void Byte(std::uint8_t b) { bytes.push_back(b); }
  void Number(std::uint64_t v) {
    while (v >= 0x80) {
      Byte(static_cast<std::uint8_t>(v | 0x80));
      v >>= 7;
    }
    Byte(static_cast<std::uint8_t>(v));
  }
  void Fixed(std::uint64_t v, int count) {
    for (int i = 0; i < count; ++i) Byte(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void Head(std::uint64_t& lastStep, std::uint64_t step, Record type) {
    Number(((step - lastStep) << kRecordBits) | type);
    lastStep = step;
  }
  std::vector<std::uint8_t> bytes;
};

// Reads within [data, end); every read says whether it found what it wanted.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : start_(data), at_(data), end_(data + size) {}
  std::size_t Offset() const { return static_cast<std::size_t>(at_ - start_); }
  std::size_t Left() const { return static_cast<std::size_t>(end_ - at_); }
  bool Byte(std::uint8_t& b) {
    if (at_ == end_) return false;
    b = *at_++;
    return true;
  }
  // A variable-length number of at most ten bytes that fits 64 bits, in its shortest form.
  bool Number(std::uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      std::uint8_t b = 0;
      if (!Byte(b)) return false;
      if (shift == 63 && b > 1) return false;
      v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) return b != 0 || shift == 0;
    }
    return false;
  }
  bool Fixed(std::uint64_t& v, int count) {
    if (Left() < static_cast<std::size_t>(count)) return false;
    v = 0;
    for (int i = 0; i < count; ++i) v |= static_cast<std::uint64_t>(*at_++) << (8 * i);
    return true;
  }

 private:
  const std::uint8_t* start_;
  const std::uint8_t* at_;
  const std::uint8_t* end_;
};

}  // namespace

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::vector<std::uint8_t> EncodeLog(const InputLog& log) {
  Writer w;
  for (std::uint8_t b : kMagic) w.Byte(b);
  const bool waitWithoutFullLook =
      std::any_of(log.waits.begin(), log.waits.end(), [](const WaitLength& wait) { return wait.looks == 0; });
  w.Byte(waitWithoutFullLook ? kFormatVersion : 1);
  w.Number((log.flags & kKnownFlags) | (log.seeded ? kSeededFlag : 0u));
  w.Fixed(log.seed, 8);
  const std::size_t versionBytes = std::min(log.gameVersion.size(), kMaxVersionBytes);
  w.Number(versionBytes);
  for (std::size_t i = 0; i < versionBytes; ++i) w.Byte(static_cast<std::uint8_t>(log.gameVersion[i]));
  // Checks, waits and keys merged by step; at one step the check comes first, as it is taken at
  // the step's start, before any key enters, then the wait that the step's first key ends.
  struct Entry {
    std::uint64_t step;
    int order;  // 0 check, 1 wait, 2 key
    std::size_t index;
  };
  std::vector<Entry> entries;
  entries.reserve(log.checks.size() + log.waits.size() + log.keys.size());
  for (std::size_t i = 0; i < log.checks.size(); ++i) entries.push_back({log.checks[i].step, 0, i});
  for (std::size_t i = 0; i < log.waits.size(); ++i) entries.push_back({log.waits[i].step, 1, i});
  for (std::size_t i = 0; i < log.keys.size(); ++i) entries.push_back({log.keys[i].step, 2, i});
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    return a.step != b.step ? a.step < b.step : a.order < b.order;
  });
  std::uint64_t last = 0;
  for (const Entry& e : entries) {
    if (e.order == 0) {
      w.Head(last, e.step, kCheckRecord);
      w.Number(log.checks[e.index].tick);
      w.Fixed(log.checks[e.index].checksum, 4);
    } else if (e.order == 1) {
      const WaitLength& wait = log.waits[e.index];
      w.Head(last, e.step, kWaitRecord);
      w.Number(wait.step - std::min(wait.firstLook, wait.step));
      w.Number(wait.millis);
      w.Number(wait.looks);
    } else {
      const LoggedKey& key = log.keys[e.index];
      w.Head(last, key.step, key.isBreak ? kBreakRecord : kKeyRecord);
      if (!key.isBreak) w.Number(key.key.character + 256u * key.key.scanCode);
    }
  }
  if ((log.flags & kRandomDraws) != 0) {
    w.Head(last, last, kDrawsRecord);
    w.Number(log.draws.size());
    for (std::uint32_t draw : log.draws) w.Number(draw);
  }
  const std::uint64_t endStep = std::max(log.endStep, last);
  w.Head(last, endStep, log.finished ? kFinishedEnd : kCutEnd);
  if (log.finished) w.Number(static_cast<std::uint8_t>(log.exitCode));
  w.Fixed(Crc32(w.bytes.data(), w.bytes.size()), 4);
  return std::move(w.bytes);
}

bool DecodeLog(const std::uint8_t* data, std::size_t size, InputLog& log, std::string& error) {
  log = InputLog{};
  auto fail = [&error](const std::string& what) {
    error = what;
    return false;
  };
  if (size == 0) return fail("the file is empty");
  if (size > kMaxFileBytes) return fail("the file is too large for a replay");
  if (size < sizeof kMagic || std::memcmp(data, kMagic, sizeof kMagic) != 0) return fail("not a replay file");
  if (size < sizeof kMagic + 1) return fail("the file is cut short");
  const std::uint8_t version = data[sizeof kMagic];
  if (version > kFormatVersion) {
    return fail("made by a newer version of the game (replay format " + std::to_string(version) +
                "; this one reads format " + std::to_string(kFormatVersion) + ")");
  }
  if (version == 0) return fail("damaged (unknown replay format 0)");
  // The whole file must be there before any of it is trusted: the last four bytes are the CRC.
  if (size < 4) return fail("the file is cut short");
  Reader crcReader(data + size - 4, 4);
  std::uint64_t crc = 0;
  crcReader.Fixed(crc, 4);
  if (Crc32(data, size - 4) != crc) return fail("the file is cut short or damaged (its checksum is wrong)");

  Reader r(data + sizeof kMagic + 1, size - sizeof kMagic - 1 - 4);
  std::size_t at = 0;  // where the field or record being read begins
  auto damaged = [&](const char* what) {
    return fail(std::string("damaged (") + what + " at byte " + std::to_string(at + sizeof kMagic + 1) + ")");
  };
  std::uint64_t flags = 0, versionBytes = 0;
  if (!r.Number(flags) || (flags & ~static_cast<std::uint64_t>(kKnownFlags | kSeededFlag)) != 0) {
    return damaged("unknown options");
  }
  log.flags = static_cast<std::uint32_t>(flags & kKnownFlags);
  log.seeded = (flags & kSeededFlag) != 0;
  at = r.Offset();
  if (!r.Fixed(log.seed, 8)) return damaged("no seed");
  at = r.Offset();
  if (!r.Number(versionBytes) || versionBytes > kMaxVersionBytes || versionBytes > r.Left()) {
    return damaged("a bad version string");
  }
  for (std::uint64_t i = 0; i < versionBytes; ++i) {
    std::uint8_t b = 0;
    r.Byte(b);
    if (b < 0x20 || b > 0x7E) return damaged("a bad version string");
    log.gameVersion.push_back(static_cast<char>(b));
  }
  std::uint64_t step = 0;
  bool drawsSeen = false;
  for (;;) {
    std::uint64_t head = 0;
    at = r.Offset();
    if (!r.Number(head)) return damaged("a bad record");
    const std::uint64_t advance = head >> kRecordBits;
    if (advance > std::numeric_limits<std::uint64_t>::max() - step) return damaged("a step out of range");
    step += advance;
    switch (head & ((1u << kRecordBits) - 1)) {
      case kKeyRecord: {
        std::uint64_t code = 0;
        if (!r.Number(code) || code > 0xFFFF) return damaged("a bad key");
        log.keys.push_back(LoggedKey{step, KeyPress{static_cast<std::uint8_t>(code & 0xFF),
                                                    static_cast<std::uint8_t>(code >> 8)}, false});
        break;
      }
      case kBreakRecord:
        log.keys.push_back(LoggedKey{step, {}, true});
        break;
      case kCheckRecord: {
        std::uint64_t tick = 0, sum = 0;
        if (!r.Number(tick) || tick > UINT32_MAX || !r.Fixed(sum, 4)) return damaged("a bad round check");
        if (!log.checks.empty() && tick < log.checks.back().tick) return damaged("a round check out of order");
        log.checks.push_back(ScreenCheck{step, static_cast<std::uint32_t>(tick), static_cast<std::uint32_t>(sum)});
        break;
      }
      case kDrawsRecord: {
        std::uint64_t count = 0;
        // Each number takes a byte at least, so the count cannot pass what is left.
        if (drawsSeen || (log.flags & kRandomDraws) == 0 || advance != 0 || !r.Number(count) || count > r.Left()) {
          return damaged("bad random numbers");
        }
        drawsSeen = true;
        log.draws.reserve(static_cast<std::size_t>(count));
        for (std::uint64_t i = 0; i < count; ++i) {
          std::uint64_t draw = 0;
          if (!r.Number(draw) || draw > INT32_MAX) return damaged("bad random numbers");
          log.draws.push_back(static_cast<std::uint32_t>(draw));
        }
        break;
      }
      case kWaitRecord: {
        std::uint64_t back = 0, millis = 0, looks = 0;
        // A wait with no full look is a second version's.
        if (!r.Number(back) || back > step || !r.Number(millis) || millis > UINT32_MAX || !r.Number(looks) ||
            (looks == 0 && version < 2) || looks > UINT32_MAX) {
          return damaged("a bad wait");
        }
        log.waits.push_back(WaitLength{step - back, step, static_cast<std::uint32_t>(millis),
                                       static_cast<std::uint32_t>(looks)});
        break;
      }
      case kCutEnd:
      case kFinishedEnd: {
        log.finished = (head & ((1u << kRecordBits) - 1)) == kFinishedEnd;
        log.endStep = step;
        if (log.finished) {
          std::uint64_t code = 0;
          if (!r.Number(code) || code > 255) return damaged("a bad exit code");
          log.exitCode = static_cast<int>(code);
        }
        if (r.Left() != 0) return damaged("bytes after the end");
        return true;
      }
      default:
        return damaged("an unknown record");
    }
  }
}

bool ReadLogFile(const std::string& path, InputLog& log, std::string& error) {
  std::string why;
  std::FILE* file = OpenToRead(path, why);
  if (file == nullptr) {
    error = "cannot be read: " + why;
    return false;
  }
  // At most one byte more than a replay may have: enough to tell that it is too large.
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[65536];
  std::size_t got = 0;
  bool readError = false;
  while (bytes.size() <= kMaxFileBytes) {
    got = std::fread(chunk, 1, std::min(sizeof chunk, kMaxFileBytes + 1 - bytes.size()), file);
    bytes.insert(bytes.end(), chunk, chunk + got);
    if (got == 0) {
      readError = std::ferror(file) != 0;
      break;
    }
  }
  const int readErrno = errno;
  std::fclose(file);
  if (readError) {
    error = std::string("cannot be read: ") + std::strerror(readErrno);
    return false;
  }
  return DecodeLog(bytes.data(), bytes.size(), log, error);
}

bool WriteLogFile(const std::string& path, const InputLog& log, std::string& error) {
  std::string why;
  if (WriteWhole(path, EncodeLog(log), /*replace=*/true, why)) return true;
  error = "cannot be written: " + why;
  return false;
}

bool TryLogFile(const std::string& path, const InputLog& log, std::string& error) {
  std::string why;
  if (WriteWhole(path, EncodeLog(log), /*replace=*/false, why)) return true;
  error = "cannot be written: " + why;
  return false;
}

}  // namespace zb::replay
