// What the desktop host asks of Windows itself: the command line in UTF-8, the console the program
// was started from, the text screen, and pauses finer than Windows' default timer tick.
// Supports: Windows only; elsewhere every call does what the POSIX host does without it (the
// arguments as given, no console to find, a plain sleep).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zb {

// The program's arguments after its name, in UTF-8. On Windows they are read again from the
// wide command line, so that any name (a path in Cyrillic, an accent) arrives whole, whatever
// the system's code page; elsewhere they are argv[1..] as they came.
std::vector<std::string> ProgramArguments(int argc, char** argv);

#ifdef _WIN32
// A wide command line split as Windows splits it (CommandLineToArgvW), the first word (the
// program) left out, each argument in UTF-8.
std::vector<std::string> ArgumentsOfCommandLine(const wchar_t* commandLine);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Utf8FromWide(const std::wstring& wide);
#endif

// A window program started from a console (cmd.exe, PowerShell) has no standard output of its
// own: it then writes to that console, as a console program would. Standard streams it was
// given (a pipe, a file) stay as they are. Does nothing outside Windows.
void UseStartingConsole();

// Clears the console that standard output is, when it is one, and puts the cursor top left.
// False when standard output is no console (a pipe, a file, or not Windows).
bool ClearConsoleScreen();

// While alive, Windows' timer runs at its finest resolution (1 ms) and sleeps end on time: a
// high-resolution waitable timer where Windows has one (10, version 1803 and later) and keeps to
// it, otherwise Sleep at the 1 ms tick. Outside Windows it is a plain sleep.
class FineSleeper {
 public:
  FineSleeper();
#ifdef _WIN32
  ~FineSleeper();  // gives the timer back and ends the 1 ms period
#else
  ~FineSleeper() = default;
#endif
  FineSleeper(const FineSleeper&) = delete;
  FineSleeper& operator=(const FineSleeper&) = delete;

  // Sleeps about `micros` microseconds; never much longer, but it may end up to the timer's
  // tick early when only Sleep is at hand (the caller waits out the rest).
  void Sleep(std::int64_t micros);
  // True when the sleeps use a high-resolution waitable timer.
  bool HighResolution() const { return timer_ != nullptr; }

 private:
  void* timer_ = nullptr;
  [[maybe_unused]] bool periodSet_ = false;
};

}  // namespace zb
