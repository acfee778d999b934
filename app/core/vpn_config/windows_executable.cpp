/*
 * Normalises Windows program paths, rejects unsuitable ones and removes repeats. Both list
 * functions go through one helper, which compares paths in lower case but keeps the spelling of
 * the first. The helper also carries the trimmed original, because the existence test is given
 * that form and the caller receives the normalised one.
 */
#include "app/core/vpn_config/windows_executable.h"

#include <algorithm>
#include <set>

namespace orvantis::vpn {
namespace {

constexpr std::string_view kBlanks = " \t\r\n\f\v";

std::string_view trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  // A non-blank character exists at this point, so the second search succeeds. For "  a.exe " the
  // first index is 2 and the last 6, which gives 5 characters.
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// Only ASCII letters are folded; paths that differ in the case of other letters stay distinct.
char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowerCased(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), lowered);
  return result;
}

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool hasDotSegment(std::string_view path) {
  std::size_t start = 0;
  // The "<=" lets the last segment be read even when it is empty. Whole segments are compared, so
  // "C:/a..b/x.exe" passes and "C:/a/../x.exe" does not.
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view segment = path.substr(start, end - start);
    if (segment == "." || segment == "..") return true;
    start = end + 1;
  }
  return false;
}

struct Executable {
  std::string original;  // trimmed, for the file system
  std::string normalised;  // for the core
};

// The first entry of every group of paths equal ignoring case, in order.
std::vector<Executable> distinctExecutables(const std::vector<std::string>& paths) {
  std::vector<Executable> result;
  std::set<std::string> seen;
  for (const std::string& path : paths) {
    std::optional<std::string> normalised = normalizeWindowsExecutable(path);
    // insert() reports false for a key already seen, so "C:\A\x.exe" followed by "c:/a/X.EXE"
    // leaves one entry.
    if (!normalised || !seen.insert(lowerCased(*normalised)).second) continue;
    result.push_back({std::string(trimmed(path)), std::move(*normalised)});
  }
  return result;
}

}  // namespace

std::optional<std::string> normalizeWindowsExecutable(std::string_view path) {
  std::string result(trimmed(path));
  std::replace(result.begin(), result.end(), '\\', '/');
  // The lower-case copy serves only the ending tests, and the returned path keeps its case. The
  // shortest path accepted has 8 characters, as in "C:/a.exe"; the size test also guards the index
  // and compare() that follow it.
  const std::string lower = lowerCased(result);
  // A drive, ":/", at least one character and ".exe".
  const bool drivePath = result.size() > 7 && isDriveLetter(result[0]) && result.compare(1, 2, ":/") == 0 &&
                         lower.ends_with(".exe");
  if (!drivePath || result.find('\0') != std::string::npos || lower.ends_with("/.exe") || hasDotSegment(result)) {
    return std::nullopt;
  }
  return result;
}

std::vector<std::string> distinctWindowsExecutables(const std::vector<std::string>& paths) {
  std::vector<std::string> result;
  for (Executable& executable : distinctExecutables(paths)) result.push_back(std::move(executable.normalised));
  return result;
}

std::vector<std::string> effectiveWindowsExecutablePaths(const std::vector<std::string>& paths,
                                                         const std::function<bool(const std::string&)>& exists) {
  std::vector<std::string> result;
  // Repeats are already gone, so `exists` runs once for each group, on its first path.
  for (Executable& executable : distinctExecutables(paths)) {
    bool present = false;
    try {
      present = exists(executable.original);
    } catch (...) {
      // An unreadable location counts as a missing program.
    }
    if (present) result.push_back(std::move(executable.normalised));
  }
  return result;
}

}  // namespace orvantis::vpn
