// The Windows side of the desktop host: the wide command line, the starting console, and the
// timer resolution. Everything here compiles to the plain POSIX behaviour elsewhere.
#include "hosts/sdl/MsWindows.h"

#include <algorithm>
#include <chrono>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#include <shellapi.h>
#include <timeapi.h>

#include <cstdio>
#endif

namespace zb {

#ifdef _WIN32

std::string Utf8FromWide(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string utf8(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), bytes, nullptr, nullptr);
  return utf8;
}

std::vector<std::string> ArgumentsOfCommandLine(const wchar_t* commandLine) {
  std::vector<std::string> arguments;
  int count = 0;
  wchar_t** words = CommandLineToArgvW(commandLine, &count);
  if (words == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8FromWide(words[i]));
  LocalFree(words);
  return arguments;
}

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  std::vector<std::string> arguments = ArgumentsOfCommandLine(GetCommandLineW());
  // An empty command line (a caller that gave none) has no program name to skip: argv is all
  // there is.
  if (arguments.empty() && argc > 1) arguments.assign(argv + 1, argv + argc);
  return arguments;
}

namespace {
bool attachedConsole = false;  // UseStartingConsole found the starting console

bool HasStream(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}
}  // namespace

void UseStartingConsole() {
  const bool out = HasStream(STD_OUTPUT_HANDLE), err = HasStream(STD_ERROR_HANDLE);
  if (out && err) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;  // started from Explorer: nowhere to write
  attachedConsole = true;
  FILE* ignored = nullptr;
  if (!out) freopen_s(&ignored, "CONOUT$", "w", stdout);
  if (!err) freopen_s(&ignored, "CONOUT$", "w", stderr);
}

bool ClearConsoleScreen() {
  std::fflush(stdout);
  HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
  HANDLE opened = INVALID_HANDLE_VALUE;
  DWORD mode = 0;
  if ((console == nullptr || console == INVALID_HANDLE_VALUE) && attachedConsole) {
    // Standard output was reopened on the starting console by name, not as a handle.
    opened = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
    console = opened;
  }
  CONSOLE_SCREEN_BUFFER_INFO info{};
  const bool isConsole = console != nullptr && console != INVALID_HANDLE_VALUE && GetConsoleMode(console, &mode) &&
                         GetConsoleScreenBufferInfo(console, &info);
  if (!isConsole) {
    if (opened != INVALID_HANDLE_VALUE) CloseHandle(opened);
    return false;
  }
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  const COORD home{0, 0};
  DWORD written = 0;
  FillConsoleOutputCharacterW(console, L' ', cells, home, &written);
  FillConsoleOutputAttribute(console, info.wAttributes, cells, home, &written);
  SetConsoleCursorPosition(console, home);
  if (opened != INVALID_HANDLE_VALUE) CloseHandle(opened);
  return true;
}

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {
std::int64_t CounterMicros() {
  LARGE_INTEGER frequency, count;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&count);
  return count.QuadPart / frequency.QuadPart * 1000000 + count.QuadPart % frequency.QuadPart * 1000000 / frequency.QuadPart;
}
}  // namespace

FineSleeper::FineSleeper() {
  periodSet_ = timeBeginPeriod(1) == TIMERR_NOERROR;
  timer_ = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
  if (timer_ == nullptr) return;
  // Not every system that accepts the high-resolution timer keeps to it (Wine rounds it to its
  // own ticks, Sleep there is exact): a few short sleeps of each kind, about 15 ms in all, pick
  // the one that wakes less late.
  constexpr std::int64_t kTrialMicros = 2000;
  constexpr int kTrials = 3;
  std::int64_t timerLate = 0, sleepLate = 0;
  for (int i = 0; i < kTrials; ++i) {
    std::int64_t start = CounterMicros();
    Sleep(kTrialMicros);
    timerLate = std::max(timerLate, CounterMicros() - start - kTrialMicros);
    start = CounterMicros();
    ::Sleep(kTrialMicros / 1000);
    sleepLate = std::max(sleepLate, CounterMicros() - start - kTrialMicros);
  }
  if (sleepLate < timerLate) {
    CloseHandle(timer_);
    timer_ = nullptr;
  }
}

FineSleeper::~FineSleeper() {
  if (timer_ != nullptr) CloseHandle(timer_);
  if (periodSet_) timeEndPeriod(1);
}

void FineSleeper::Sleep(std::int64_t micros) {
  if (micros <= 0) return;
  if (timer_ != nullptr) {
    LARGE_INTEGER due;
    due.QuadPart = -micros * 10;  // relative, in 100 ns units
    if (SetWaitableTimerEx(timer_, &due, 0, nullptr, nullptr, nullptr, 0)) {
      WaitForSingleObject(timer_, INFINITE);
      return;
    }
  }
  // Sleep wakes at a tick of the timer: at most a tick late, so ask for the whole milliseconds
  // only and leave the rest to the caller.
  ::Sleep(static_cast<DWORD>(micros / 1000));
}

#else  // not Windows

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>{};
}

void UseStartingConsole() {}
bool ClearConsoleScreen() { return false; }

FineSleeper::FineSleeper() = default;
void FineSleeper::Sleep(std::int64_t micros) {
  if (micros > 0) std::this_thread::sleep_for(std::chrono::microseconds(micros));
}

#endif

}  // namespace zb
