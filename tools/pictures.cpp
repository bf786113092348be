// The README's pictures, rendered by the real game on the headless host from scripted keys and
// random numbers: the title screen, a round in play with both trails and the money bag, a crash
// panel and a win panel. They are written as small indexed PNG files (EncodePng), and the same
// screen always gives the same bytes.
//
//   zb_pictures DIR               writes DIR/title.png, play.png, crash.png and win.png
//   zb_pictures --check DIR       renders them again and compares them byte for byte with DIR's;
//                                 a picture that differs is written, with the one it should be,
//                                 into $ZB_TEST_OUTPUT (or the temporary directory)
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
#include "hosts/headless/HeadlessHost.h"
#include "platform/Machine.h"
#include "png/PngWriter.h"
#include "platform/Surface.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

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
    zb::RunGame(state);
  } catch (const zb::HeadlessStop&) {
  } catch (const zb::HeadlessStall&) {
  }
  return zb::EncodePng(machine->surface);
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
