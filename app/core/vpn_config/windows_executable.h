#pragma once
// Program paths that the core routes past the tunnel by its "process" rule.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvantis::vpn {

// Trimmed, with "/" for "\", when it names an ".exe" under a drive letter
// ("C:/…/x.exe", any case) with no "." or ".." segment; none otherwise.
std::optional<std::string> normalizeWindowsExecutable(std::string_view path);

// The normalised paths, the first of every group equal ignoring case, in order.
std::vector<std::string> distinctWindowsExecutables(const std::vector<std::string>& paths);

// As distinctWindowsExecutables, keeping only the paths whose trimmed original
// passes `exists` (a test that throws counts as false).
std::vector<std::string> effectiveWindowsExecutablePaths(const std::vector<std::string>& paths,
                                                         const std::function<bool(const std::string&)>& exists);

}  // namespace orvantis::vpn
