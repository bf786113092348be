// Writes what the option table gives beyond the program itself: the manual page with its list of
// options, and the options' fuzz dictionary; lists the options a build shows.
//
//   zb_options manual IN OUT   writes OUT: the manual page IN with its line that starts with
//                              `.\" OPTIONS` replaced by this build's options, each a tagged
//                              paragraph
//   zb_options dict [OUT]      writes the fuzz dictionary (fuzz/corpus/options.dict) to OUT, or
//                              prints it
//   zb_options names           prints the options this build's help and manual show, one a line
//   zb_options usage alone     prints the --help of a build without network play (the Windows
//                              build's, for its tests to compare)
#include <cstdio>
#include <fstream>
#include <string>

#include "cli/Options.h"

namespace {

// How the line of the manual page that the list of options replaces starts.
constexpr const char* kMarker = ".\\\" OPTIONS";

int WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) {
    std::fprintf(stderr, "zb_options: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}

int WriteManual(const std::string& in, const std::string& out) {
  std::ifstream file(in, std::ios::binary);
  if (!file) {
    std::fprintf(stderr, "zb_options: cannot read %s\n", in.c_str());
    return 1;
  }
  std::string page;
  int markers = 0;
  for (std::string line; std::getline(file, line);) {
    if (line.rfind(kMarker, 0) == 0) {
      page += zb::ManualOptions(zb::BuildHasNetwork());
      ++markers;
    } else {
      page.append(line).append("\n");
    }
  }
  if (markers != 1) {
    std::fprintf(stderr, "zb_options: %s has %d lines starting '%s', not one\n", in.c_str(), markers, kMarker);
    return 1;
  }
  return WriteFile(out, page);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "manual" && argc == 4) return WriteManual(argv[2], argv[3]);
  if (command == "dict" && argc <= 3) {
    if (argc == 3) return WriteFile(argv[2], zb::FuzzDictionary());
    std::fputs(zb::FuzzDictionary().c_str(), stdout);
    return 0;
  }
  if (command == "names" && argc == 2) {
    for (const zb::Option& option : zb::OptionTable()) {
      if (zb::Listed(option, zb::BuildHasNetwork())) std::printf("%.*s\n", static_cast<int>(option.name.size()), option.name.data());
    }
    return 0;
  }
  if (command == "usage" && argc == 3 && std::string(argv[2]) == "alone") {
    std::fputs(zb::UsageTextFor(false).c_str(), stdout);
    return 0;
  }
  std::fputs("usage: zb_options manual IN OUT | dict [OUT] | names | usage alone\n", stderr);
  return 2;
}
