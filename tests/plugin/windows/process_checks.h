#pragma once
// What the Windows process tests observe from outside the code under test:
// whether a process id still runs, and the test programs' folder (a child's
// output: child_output.h).

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "plugin/platform/process.h"
#include "tests/plugin/contracts/child_output.h"

namespace orvantis::testing {

// The folder of this test program, where the helper programs are built too.
inline std::filesystem::path ProgramFolder() {
  std::wstring path(32768, L'\0');
  path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
  return std::filesystem::path(path).parent_path();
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
