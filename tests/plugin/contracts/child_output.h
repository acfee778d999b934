#pragma once
// What a test reads of a child's output, waiting at most 30 s for it.

#include <chrono>
#include <string>

#include "plugin/platform/process.h"

namespace orvantis::testing {

// Everything the child writes to `stream` until it closes it.
inline std::string ReadAll(platform::ProcessHandle& process, platform::Stream stream) {
  using namespace std::chrono_literals;
  std::string out;
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < end && process.Read(stream, out, 200ms) != platform::ReadStatus::kEnd) {
  }
  return out;
}

// The first line the child writes to its output, without its break.
inline std::string ReadLine(platform::ProcessHandle& process) {
  using namespace std::chrono_literals;
  std::string out;
  const auto end = std::chrono::steady_clock::now() + 30s;
  while (out.find('\n') == std::string::npos && std::chrono::steady_clock::now() < end &&
         process.Read(platform::Stream::kOutput, out, 200ms) != platform::ReadStatus::kEnd) {
  }
  return out.substr(0, out.find_first_of("\r\n"));
}

}  // namespace orvantis::testing
