#pragma once
// The native plugin's log lines for the diagnostics screen: read without
// locking while the plugin may be writing, and only lines of the one
// accepted shape.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace orvantis {

class Diagnostics;

inline constexpr std::uintmax_t kNativeLogFileLimit = 2 << 20;  // 2 MiB
inline constexpr std::size_t kNativeLineLimit = 200;

// The accepted lines of "native-2.log", "native-1.log" and "native-0.log" in
// this order (oldest first), at most the kNativeLineLimit most recent. A file
// that is missing, larger than kNativeLogFileLimit or unreadable is skipped.
std::vector<std::string> readNativeDiagnostics(
    const std::filesystem::path& folder,
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// The plugin's log on this platform; nothing while the recorder works in
// memory only or when the platform names no log folder.
std::vector<std::string> nativeDiagnosticSnapshot(
    const Diagnostics& recorder,
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace orvantis
