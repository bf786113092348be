// The Windows side of the desktop host: the command line read as Windows splits it, in UTF-8, so
// that a path in any script reaches the game whole; elsewhere the arguments pass through as given.
#include "hosts/sdl/MsWindows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace zb {
namespace {

#ifdef _WIN32
TEST(MsWindows, CommandLineArgumentsArriveInUtf8) {
  struct Case {
    const wchar_t* line;
    std::vector<std::string> arguments;
  };
  const Case cases[] = {
      {L"zelbarrovantine.exe", {}},
      {L"zelbarrovantine.exe --computer red", {"--computer", "red"}},
      // Latin, Cyrillic, Greek and CJK letters, and a character outside the basic plane (a
      // surrogate pair in UTF-16), quoted with the spaces of a path.
      {L"\"C:\\Program Files\\zelbarrovantine.exe\" --record \"C:\\Users\\J\u00f6rg \u0416\u03a9\\\u5c71 \U0001F4B0.log\"",
       {"--record", "C:\\Users\\J\xc3\xb6rg \xd0\x96\xce\xa9\\\xe5\xb1\xb1 \xf0\x9f\x92\xb0.log"}},
      {L"game.exe --record=\u00e9t\u00e9.log", {"--record=\xc3\xa9t\xc3\xa9.log"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ArgumentsOfCommandLine(c.line), c.arguments);
}

// Under the game's manifest (this test binary carries it too) the program's code page is UTF-8,
// so a path that arrives in UTF-8 opens the file of that name through the narrow C calls.
TEST(MsWindows, NarrowFileNamesAreUtf8UnderTheManifest) {
  EXPECT_EQ(GetACP(), 65001u);
  const char* narrow = "zb-J\xc3\xb6rg-\xd0\x96-\xe5\xb1\xb1.tmp";
  const wchar_t* wide = L"zb-J\u00f6rg-\u0416-\u5c71.tmp";
  DeleteFileW(wide);
  std::FILE* file = std::fopen(narrow, "w");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_NE(GetFileAttributesW(wide), INVALID_FILE_ATTRIBUTES) << "the file was created under another name";
  DeleteFileW(wide);
}

TEST(MsWindows, WideToUtf8ReplacesAnUnpairedSurrogate) {
  EXPECT_EQ(Utf8FromWide(std::wstring(L"a") + wchar_t(0xD800) + L"b"), "a\xef\xbf\xbd" "b");
  EXPECT_EQ(Utf8FromWide(L""), "");
}
#endif

TEST(MsWindows, ProgramArgumentsLeaveOutTheProgramName) {
#ifdef _WIN32
  // The test's own command line: whatever it holds, the program's name is not among them.
  for (const std::string& argument : ProgramArguments(0, nullptr)) EXPECT_EQ(argument.find(".exe"), std::string::npos);
#else
  char program[] = "zelbarrovantine", first[] = "--computer", second[] = "J\xc3\xb6rg";
  char* argv[] = {program, first, second, nullptr};
  EXPECT_EQ(ProgramArguments(3, argv), (std::vector<std::string>{"--computer", "J\xc3\xb6rg"}));
  EXPECT_TRUE(ProgramArguments(1, argv).empty());
#endif
}

}  // namespace
}  // namespace zb
