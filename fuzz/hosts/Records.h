// The input of the hosts' fuzz targets: a short header, then one fixed-size record per event, read
// from the front. A record's bytes keep their meaning under mutation, and the seed corpus can be
// written by hand from real sessions (see fuzz/corpus/seeds.py).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zb::fuzz {

class Records {
 public:
  Records(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  // The next `N` bytes, zeros past the end; false once nothing is left.
  template <std::size_t N>
  bool Next(std::array<std::uint8_t, N>& record) {
    if (at_ >= size_) return false;
    for (std::size_t i = 0; i < N; ++i) record[i] = at_ < size_ ? data_[at_++] : 0;
    return true;
  }
  std::uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Two bytes of a record, low first.
inline std::uint16_t Word(std::uint8_t low, std::uint8_t high) {
  return static_cast<std::uint16_t>(low | high << 8);
}

}  // namespace zb::fuzz
