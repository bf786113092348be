// The README's pictures, rendered by the real game on the headless host from scripted keys and
// random numbers: the title screen, a round in play with both trails and the money bag, a crash
// panel and a win panel. They are written as small indexed PNG files, compressed with a
// run-length deflate of our own, so that the same screen always gives the same bytes.
//
//   zb_pictures DIR               writes DIR/title.png, play.png, crash.png and win.png
//   zb_pictures --check DIR       renders them again and compares them byte for byte with DIR's;
//                                 a picture that differs is written, with the one it should be,
//                                 into $ZB_TEST_OUTPUT (or the temporary directory)
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/Game.h"
#include "game/GameState.h"
#include "platform/HeadlessHost.h"
#include "platform/Machine.h"
#include "platform/Surface.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// --- A small PNG encoder: 8-bit palette indices, filtered rows, fixed-code deflate ---

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void PutU32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutChunk(Bytes& png, const char* type, const Bytes& data) {
  PutU32(png, static_cast<std::uint32_t>(data.size()));
  Bytes body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  PutU32(png, Crc32(body.data(), body.size()));
}

// Deflate bits go out least significant first; Huffman codes most significant first.
class BitWriter {
 public:
  void Bits(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) Bit((value >> i) & 1u);
  }
  void Code(std::uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) Bit((code >> i) & 1u);
  }
  Bytes Finish() {
    if (used_ > 0) out_.push_back(current_);
    return out_;
  }

 private:
  void Bit(std::uint32_t b) {
    current_ = static_cast<std::uint8_t>(current_ | (b << used_));
    if (++used_ == 8) {
      out_.push_back(current_);
      current_ = 0;
      used_ = 0;
    }
  }
  Bytes out_;
  std::uint8_t current_ = 0;
  int used_ = 0;
};

// The fixed literal/length code of deflate.
void Symbol(BitWriter& w, int symbol) {
  if (symbol < 144) w.Code(0x30u + static_cast<std::uint32_t>(symbol), 8);
  else if (symbol < 256) w.Code(0x190u + static_cast<std::uint32_t>(symbol - 144), 9);
  else if (symbol < 280) w.Code(static_cast<std::uint32_t>(symbol - 256), 7);
  else w.Code(0xC0u + static_cast<std::uint32_t>(symbol - 280), 8);
}

// A repeat of the byte before, `length` 3 to 258 times: a match at distance 1.
void Repeat(BitWriter& w, int length) {
  static constexpr int kBase[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31,
                                  35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
  static constexpr int kExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2,
                                   3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
  int code = 28;
  while (kBase[code] > length) --code;
  Symbol(w, 257 + code);
  w.Bits(static_cast<std::uint32_t>(length - kBase[code]), kExtra[code]);
  w.Code(0, 5);  // distance code 0: distance 1
}

Bytes Deflate(const Bytes& data) {
  BitWriter w;
  w.Bits(1, 1);  // the last block
  w.Bits(1, 2);  // fixed codes
  std::size_t i = 0;
  while (i < data.size()) {
    // A byte, then the bytes equal to it that follow, as repeats of the byte before.
    Symbol(w, data[i]);
    std::size_t end = i + 1;
    while (end < data.size() && data[end] == data[i]) ++end;
    std::size_t run = end - i - 1;
    for (; run >= 3; run -= std::min<std::size_t>(run, 258)) Repeat(w, static_cast<int>(std::min<std::size_t>(run, 258)));
    for (; run > 0; --run) Symbol(w, data[i]);
    i = end;
  }
  Symbol(w, 256);  // end of block
  return w.Finish();
}

Bytes EncodeIndexedPng(const zb::Surface& s) {
  constexpr int kW = zb::Surface::kWidth, kH = zb::Surface::kHeight;
  // Each row filtered as it is (0) or as its difference to the row above (2), whichever has
  // fewer changes from byte to byte, so that flat rows and repeated rows both become runs.
  Bytes raw;
  raw.reserve(static_cast<std::size_t>(kH) * (kW + 1));
  const std::uint8_t* px = s.Pixels();
  for (int y = 0; y < kH; ++y) {
    const std::uint8_t* row = px + static_cast<std::size_t>(y) * kW;
    Bytes up(row, row + kW);
    if (y > 0) {
      for (int x = 0; x < kW; ++x) up[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(row[x] - row[x - kW]);
    }
    auto changes = [](const std::uint8_t* b) {
      int n = 0;
      for (int x = 1; x < kW; ++x) n += b[x] != b[x - 1];
      return n;
    };
    const bool useUp = y > 0 && changes(up.data()) < changes(row);
    raw.push_back(useUp ? 2 : 0);
    if (useUp) raw.insert(raw.end(), up.begin(), up.end());
    else raw.insert(raw.end(), row, row + kW);
  }
  Bytes idat = {0x78, 0x01};
  const Bytes deflated = Deflate(raw);
  idat.insert(idat.end(), deflated.begin(), deflated.end());
  std::uint32_t a = 1, b = 0;
  for (const std::uint8_t v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  PutU32(idat, b << 16 | a);

  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutU32(header, kW);
  PutU32(header, kH);
  header.insert(header.end(), {8, 3, 0, 0, 0});  // 8-bit indices into a palette
  PutChunk(png, "IHDR", header);
  Bytes palette;
  for (int i = 0; i < 16; ++i) {
    const zb::Rgb6 c = s.ShownColour(i);
    palette.insert(palette.end(), {zb::Scale6To8(c.r), zb::Scale6To8(c.g), zb::Scale6To8(c.b)});
  }
  PutChunk(png, "PLTE", palette);
  PutChunk(png, "IDAT", idat);
  PutChunk(png, "IEND", {});
  return png;
}

// --- The scenes ---

// Plays the program on the headless host as `script` sets it up, until it stops, stalls at a
// wait with no key left, or ends; the screen is then as it was at that moment.
Bytes Render(const std::function<void(zb::HeadlessHost&, zb::GameState&)>& script) {
  zb::HeadlessHost host;
  host.RandomFallback(0);  // no bag unless the script places one
  auto machine = std::make_unique<zb::Machine>(host);
  zb::GameState state{};
  script(host, state);
  try {
    zb::RunGame(*machine, state);
  } catch (const zb::HeadlessStop&) {
  } catch (const zb::HeadlessStall&) {
  }
  return EncodeIndexedPng(machine->surface);
}

// The title screen during its wait.
void Title(zb::HeadlessHost&, zb::GameState&) {}

// Both riders turning about the field, the bag resting on the floor between them.
void Play(zb::HeadlessHost& host, zb::GameState&) {
  using zb::CharKey;
  using zb::ExtendedKey;
  host.KeyWhenWaiting(CharKey(' '));
  host.KeyAtTick(25, CharKey('a'));                 // Green left
  host.KeyAtTick(35, ExtendedKey(zb::kScanRight));  // Red right
  host.KeyAtTick(70, CharKey('w'));                 // Green up
  host.KeyAtTick(80, ExtendedKey(zb::kScanUp));     // Red up
  host.KeyAtTick(100, CharKey('d'));                // Green right
  host.KeyAtTick(105, ExtendedKey(zb::kScanRight)); // Red right
  host.KeyAtTick(150, CharKey('x'));                // Green down
  host.KeyAtTick(160, ExtendedKey(zb::kScanDown));  // Red down
  // The bag turns up in tick 60 at (300, 160).
  std::vector<int> draws(59, 0);
  draws.insert(draws.end(), {1, 100, 160});
  host.ScriptRandom(draws);
  host.StopAtTick(196);
}

// Red runs into the far wall; Green, turned right, is still riding.
void Crash(zb::HeadlessHost& host, zb::GameState&) {
  host.KeyWhenWaiting(zb::CharKey(' '));
  host.KeyAtTick(20, zb::CharKey('d'));
}

// Green crashes into the far wall in every round while Red, turned right at each round's first
// tick, is still riding; after 22 rounds Green is below -2000 and Red wins in the next round's
// first tick.
void Win(zb::HeadlessHost& host, zb::GameState&) {
  host.KeyWhenWaiting(zb::ExtendedKey(zb::kScanRight));
  for (int round = 1; round <= 22; ++round) {
    host.KeyWhenWaiting(zb::CharKey(' '));
    host.KeyAtTick(1 + 149 * round, zb::ExtendedKey(zb::kScanRight));
  }
}

struct Picture {
  const char* name;
  void (*script)(zb::HeadlessHost&, zb::GameState&);
};
constexpr Picture kPictures[] = {{"title", Title}, {"play", Play}, {"crash", Crash}, {"win", Win}};

bool WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string(argv[1]) == "--check";
  if (!(argc == 2 && argv[1][0] != '-') && !check) {
    std::fprintf(stderr, "usage: zb_pictures DIR | zb_pictures --check DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[argc - 1];
  const char* outputEnv = std::getenv("ZB_TEST_OUTPUT");
  const std::filesystem::path output =
      outputEnv != nullptr && *outputEnv != '\0' ? outputEnv : std::filesystem::temp_directory_path();
  int differing = 0;
  for (const Picture& p : kPictures) {
    const Bytes png = Render(p.script);
    const std::filesystem::path path = dir / (std::string(p.name) + ".png");
    if (!check) {
      if (!WriteFile(path, png)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
      }
      std::printf("%s (%zu bytes)\n", path.c_str(), png.size());
      continue;
    }
    if (ReadFile(path) == png) {
      std::printf("%s: the same\n", path.c_str());
      continue;
    }
    ++differing;
    std::filesystem::create_directories(output);
    const std::filesystem::path now = output / (std::string(p.name) + ".new.png");
    const std::filesystem::path was = output / (std::string(p.name) + ".old.png");
    WriteFile(now, png);
    if (std::filesystem::exists(path)) {
      std::filesystem::copy_file(path, was, std::filesystem::copy_options::overwrite_existing);
    }
    std::fprintf(stderr, "%s differs: rendered now %s, committed %s (copy: %s)\n", p.name, now.c_str(),
                 path.c_str(), was.c_str());
  }
  if (differing > 0) {
    std::fprintf(stderr, "%d picture(s) differ; if the change is intended, regenerate them with "
                         "zb_pictures %s\n", differing, dir.c_str());
    return 1;
  }
  return 0;
}
