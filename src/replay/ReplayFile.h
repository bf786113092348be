// The replay file: an input log as a small binary file of our own (docs/REPLAYS.md describes it
// byte by byte), its reader, which checks everything before it trusts it, and its writer, which
// writes aside and renames into place so that the file is whole at every moment.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "replay/InputLog.h"

namespace zb::replay {

// The file's first four bytes, then the format's version in one byte: the newest this reads
// (every older one too). A log is written in the oldest version that holds it: 2 only for a
// wait with no full look, which version 1 cannot say.
constexpr std::uint8_t kMagic[4] = {'Z', 'B', 'R', 'P'};
constexpr std::uint8_t kFormatVersion = 2;
// The largest file the reader takes: far beyond a match (a few kilobytes), small enough to hold.
constexpr std::size_t kMaxFileBytes = 4u << 20;
// A game version string is at most this long.
constexpr std::size_t kMaxVersionBytes = 64;

// The CRC-32 (the one of zip and PNG) that closes a file, over everything before it.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size);

// The log as the file's bytes.
std::vector<std::uint8_t> EncodeLog(const InputLog& log);

// Reads a file's bytes into `log`. False, with `error` saying what is wrong in a few words (no
// file name), when they are not a whole, sound replay this version can read.
bool DecodeLog(const std::uint8_t* data, std::size_t size, InputLog& log, std::string& error);

// Reads the file at `path`; false with `error` as DecodeLog's, or why it cannot be read (a folder,
// a FIFO or a device is refused before a byte is read). Never reads more than kMaxFileBytes + 1
// bytes of it.
bool ReadLogFile(const std::string& path, InputLog& log, std::string& error);

// Writes the log to `path` atomically: into a file of its own beside it, flushed to the disk, then
// renamed over `path` (see WriteWhole). False, with `error` saying why, when it cannot; `path`
// then holds what it held before.
bool WriteLogFile(const std::string& path, const InputLog& log, std::string& error);
// Whether `path` can take the log: written beside it as WriteLogFile would, then removed again,
// `path` left as it was. False with `error` as WriteLogFile's.
bool TryLogFile(const std::string& path, const InputLog& log, std::string& error);

}  // namespace zb::replay
