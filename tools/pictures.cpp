// The README's pictures, rendered by the real game on the headless host from scripted keys and
// random numbers: the title screen, a round in play with both trails and the money bag, a crash
// panel and a win panel. They are written as small indexed PNG files (EncodePng), and the same
// screen always gives the same bytes. Also the program's icons: the resting money bag as the
// title screen draws and captures it, at the sizes the desktop's icon theme and the web page's
// manifest take (RGBA PNG).
//
//   zb_pictures DIR [ICONDIR]          writes DIR/title.png, play.png, crash.png and win.png, and
//                                      ICONDIR/zelbarrovantine-16.png, -24, -32, -48, -64, -128, -192,
//                                      -256 and -512
//   zb_pictures --check DIR [ICONDIR]  renders them again and compares them byte for byte with
//                                      the files; a picture that differs is written, with the
//                                      one it should be, into $ZB_TEST_OUTPUT (or the temporary
//                                      directory)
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
#include "hosts/headless/HeadlessHost.h"
#include "hosts/common/ImageIcon.h"
#include "platform/Machine.h"
#include "png/PngWriter.h"
#include "platform/Surface.h"
#include "scenes/Scenes.h"
#include "sim/GameState.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// --- The scenes ---

// Plays the program on the headless host as `script` sets it up, until it stops, stalls at a
// wait with no key left, or ends; the screen and the state are then as they were at that moment.
// Gives the screen as a PNG, and hands the machine and the state to `after` if there is one.
Bytes Render(const std::function<void(zb::HeadlessHost&, zb::GameState&)>& script,
             const std::function<void(const zb::Machine&, const zb::GameState&)>& after = {}) {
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
  if (after) after(*machine, state);
  return zb::EncodePng(machine->surface);
}

struct Picture {
  const char* name;
  void (*script)(zb::HeadlessHost&, zb::GameState&);
};
constexpr Picture kPictures[] = {{"title", zb::scenes::Title}, {"play", zb::scenes::Play},
                                 {"crash", zb::scenes::Crash}, {"win", zb::scenes::Win}};

// The icon sizes, in pixels a side: those the installed program offers its desktop (and the
// Windows program its shell), and those the web page's manifest offers a phone's home screen and
// its splash (192, 256, 512). At 16, 24 and 48 pixels the bag is reduced by whole blocks into its
// own colours (SharpIconFromImage), so that the $ and the edges stay crisp where blending would
// smear them; the others are resampled by area.
struct IconSize {
  int size;
  bool sharp;
};
constexpr IconSize kIconSizes[] = {{16, true},   {24, true},   {32, false},  {48, true},  {64, false},
                                   {128, false}, {192, false}, {256, false}, {512, false}};

// One file this tool makes: where it goes and what it holds.
struct Output {
  std::filesystem::path path;
  Bytes bytes;
};

// The icons: the resting bag that the title screen captured, in the colours the title shows.
std::vector<Output> Icons(const std::filesystem::path& dir) {
  std::vector<Output> icons;
  Render(zb::scenes::Title, [&](const zb::Machine& machine, const zb::GameState& state) {
    for (const auto [size, sharp] : kIconSizes) {
      const Bytes rgba = sharp ? zb::SharpIconFromImage(machine.surface, state.BagRestImage, size)
                               : zb::IconFromImage(machine.surface, state.BagRestImage, size);
      icons.push_back({dir / ("zelbarrovantine-" + std::to_string(size) + ".png"), zb::EncodeRgbaPng(size, size, rgba)});
    }
  });
  return icons;
}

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
  const bool check = argc >= 2 && std::string(argv[1]) == "--check";
  const int first = check ? 2 : 1;
  if (argc - first < 1 || argc - first > 2 || argv[first][0] == '-') {
    std::fprintf(stderr, "usage: zb_pictures [--check] DIR [ICONDIR]\n");
    return 2;
  }
  const std::filesystem::path dir = argv[first];
  const char* outputEnv = std::getenv("ZB_TEST_OUTPUT");
  const std::filesystem::path output =
      outputEnv != nullptr && *outputEnv != '\0' ? outputEnv : std::filesystem::temp_directory_path();
  std::vector<Output> outputs;
  for (const Picture& p : kPictures) outputs.push_back({dir / (std::string(p.name) + ".png"), Render(p.script)});
  if (argc - first == 2) {
    for (Output& icon : Icons(argv[first + 1])) {
      if (icon.bytes.empty()) {
        std::fprintf(stderr, "no icon: the title screen captured no bag\n");
        return 1;
      }
      outputs.push_back(std::move(icon));
    }
  }
  int differing = 0;
  for (const Output& o : outputs) {
    if (!check) {
      if (!WriteFile(o.path, o.bytes)) {
        std::fprintf(stderr, "cannot write %s\n", o.path.string().c_str());
        return 1;
      }
      std::printf("%s (%zu bytes)\n", o.path.string().c_str(), o.bytes.size());
      continue;
    }
    if (ReadFile(o.path) == o.bytes) {
      std::printf("%s: the same\n", o.path.string().c_str());
      continue;
    }
    ++differing;
    const std::string stem = o.path.stem().string();
    std::filesystem::create_directories(output);
    const std::filesystem::path now = output / (stem + ".new.png");
    const std::filesystem::path was = output / (stem + ".old.png");
    WriteFile(now, o.bytes);
    if (std::filesystem::exists(o.path)) {
      std::filesystem::copy_file(o.path, was, std::filesystem::copy_options::overwrite_existing);
    }
    std::fprintf(stderr, "%s differs: rendered now %s, committed %s (copy: %s)\n", stem.c_str(), now.string().c_str(),
                 o.path.string().c_str(), was.string().c_str());
  }
  if (differing > 0) {
    std::fprintf(stderr, "%d picture(s) differ; if the change is intended, regenerate them with "
                         "zb_pictures %s%s%s\n", differing, dir.string().c_str(), argc - first == 2 ? " " : "",
                 argc - first == 2 ? argv[first + 1] : "");
    return 1;
  }
  return 0;
}
