#pragma once
// What the Windows process tests observe from outside the code under test:
// a child's output, whether a process id still runs, and the test programs'
// folder.

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "plugin/platform/process.h"

namespace orvantis::testing {

// The folder of this test program, where the helper programs are built too.
inline std::filesystem::path ProgramFolder() {
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return std::filesystem::path(path).parent_path();
}

// Everything on the stream until it ends or `timeout` passes.
inline std::string ReadAll(platform::ProcessHandle& process, platform::Stream stream,
                           std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  std::string out;
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end &&
         process.Read(stream, out, std::chrono::milliseconds(200)) != platform::ReadStatus::kEnd) {
  }
  return out;
}

// The first line of standard output (without its end), waiting at most 30 s.
inline std::string ReadLine(platform::ProcessHandle& process) {
  std::string out;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (out.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end &&
         process.Read(platform::Stream::kOutput, out, std::chrono::milliseconds(200)) !=
             platform::ReadStatus::kEnd) {
  }
  return out.substr(0, out.find_first_of("\r\n"));
}

// True once the process with this id has ended (or never existed), waiting
// at most `timeout`.
inline bool ProcessEnds(DWORD id, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, id);
  if (process == nullptr) return true;
  const bool ended = WaitForSingleObject(process, static_cast<DWORD>(timeout.count())) == WAIT_OBJECT_0;
  CloseHandle(process);
  return ended;
}

}  // namespace orvantis::testing
