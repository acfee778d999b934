/*
 * Turns hosts-format text into a sorted list of distinct names. Each line loses its comment, is
 * split into fields and must begin with a sink address; the remaining fields are normalised into a
 * set, which folds duplicates. A single malformed line or name rejects the whole text rather than
 * being skipped.
 */
#include "app/core/adblock/adblock_hosts_source.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "app/core/adblock/adblock_errors.h"
#include "app/core/adblock/adblock_host.h"

namespace orvantis::adblock {
namespace {

constexpr std::array<std::string_view, 3> kSinks = {"0.0.0.0", "127.0.0.1", "::1"};
// The machine's own names, which every hosts file lists.
constexpr std::array<std::string_view, 4> kOwnNames = {"localhost", "localhost.localdomain", "ip6-localhost",
                                                       "ip6-loopback"};

template <std::size_t N>
bool isOneOf(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The views point into the caller's text and are valid only as long as it is.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> result;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && isAdBlockSpace(line[at])) ++at;
    std::size_t end = at;
    while (end < line.size() && !isAdBlockSpace(line[end])) ++end;
    // After trailing blanks end equals at, and no empty field is added.
    if (end > at) result.push_back(line.substr(at, end - at));
    at = end;
  }
  return result;
}

// Has to be asked before normalising: "localhost" has a single label, so normalizeAdBlockHost
// would throw on it.
bool isOwnName(std::string_view field) {
  std::string lower(field);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return isOneOf(kOwnNames, lower);
}

}  // namespace

std::vector<std::string> parseAdBlockHosts(std::string_view text, std::int64_t limit) {
  // The limit is tested for being below 1 first, because a negative one would become huge in the
  // unsigned cast.
  if (limit < 1 || text.size() > static_cast<std::uint64_t>(limit)) {
    throw AdBlockFormatError("AdBlock source exceeds size limit");
  }
  std::unordered_set<std::string> names;
  while (!text.empty()) {
    // A last line without a newline gives npos, which min turns into the rest of the text. The
    // second min keeps the removal from running past the end.
    const std::size_t end = std::min(text.find('\n'), text.size());
    std::string_view line = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    line = line.substr(0, line.find('#'));
    const std::vector<std::string_view> parts = fields(line);
    if (parts.empty()) continue;
    if (parts.size() < 2 || !isOneOf(kSinks, parts.front())) throw AdBlockFormatError("Invalid AdBlock hosts source");
    for (std::size_t i = 1; i < parts.size(); ++i) {
      if (isOwnName(parts[i])) continue;
      names.insert(normalizeAdBlockHost(parts[i]));
      // The set is counted after each insert, so duplicates are free and exactly 100000 distinct
      // names still pass.
      if (names.size() > kAdBlockEntryLimit) throw AdBlockFormatError("AdBlock source exceeds entry limit");
    }
  }
  // Also the outcome for a text that holds only comments or the machine's own names.
  if (names.empty()) throw AdBlockFormatError("Empty AdBlock source");
  std::vector<std::string> sorted(names.begin(), names.end());
  // AdBlockFilter::read merges with set_union, which depends on this order.
  std::sort(sorted.begin(), sorted.end());
  return sorted;
}

}  // namespace orvantis::adblock
