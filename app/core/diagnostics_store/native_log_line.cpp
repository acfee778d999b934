/*
 * Matches a log line strictly from left to right against digits and fixed word lists, so a line
 * with free text in it does not pass. The take helpers share one view: each removes what it
 * matched from the front and leaves the rest for the next. isNativeLogLine chains them and, once
 * the shape fits, checks the time stamp against the age window.
 */
#include "app/core/diagnostics_store/native_log_line.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace orvantis {

namespace {

// The comparison below refuses this length itself, so the longest accepted line has 255
// characters.
constexpr std::size_t kLineLimit = 256;
constexpr std::chrono::days kAge{7};
constexpr std::chrono::seconds kLead{300};

// Words match whole and with their case; a line with a word not listed is dropped. Keep the array
// size equal to the number of words: a larger one would add empty entries, and an empty value
// would then be accepted.
constexpr std::array<std::string_view, 8> kSources{
    "native",      "VpnService",      "ProxyService",   "V2rayManager",
    "TesselVless", "XrayCoreManager", "XrayVPNService", "TesselVlessPlugin"};
constexpr std::array<std::string_view, 10> kPhases{"start",   "stop",    "config",    "status",
                                                   "process", "storage", "operation", "address",
                                                   "metric",  "route"};
constexpr std::array<std::string_view, 18> kEvents{"started",
                                                   "stopped",
                                                   "failure",
                                                   "config_failure",
                                                   "process_failure",
                                                   "route_failure",
                                                   "storage_failure",
                                                   "stats_failure",
                                                   "warning",
                                                   "event",
                                                   "raw_suppressed",
                                                   "health_dns",
                                                   "health_tcp_connect",
                                                   "health_socket",
                                                   "health_tls",
                                                   "health_timeout",
                                                   "health_http_status",
                                                   "health_other"};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Takes a run of `least` to `most` digits off the front; empty when the run is
// shorter or longer.
std::string_view takeDigits(std::string_view& text, std::size_t least, std::size_t most) {
  // Counts up to one digit past `most`, which is enough to tell that a run is too long: with 13
  // and 13, a run of 14 digits is refused instead of being split.
  std::size_t count = 0;
  while (count < text.size() && count < most + 1 && isDigit(text[count])) ++count;
  if (count < least || count > most) return {};
  const std::string_view digits = text.substr(0, count);
  text.remove_prefix(count);
  return digits;
}

bool takeText(std::string_view& text, std::string_view expected) {
  if (!text.starts_with(expected)) return false;
  text.remove_prefix(expected.size());
  return true;
}

// "<key>=<one of words>", then a space, or the end of the line when `last`.
template <std::size_t N>
bool takeField(std::string_view& text, std::string_view key,
               const std::array<std::string_view, N>& words, bool last) {
  if (!takeText(text, key) || !takeText(text, "=")) return false;
  // For "native phase=start" the word ends at 6. The last field takes everything that is left, so
  // a trailing space or carriage return makes its word unknown.
  const std::size_t end = last ? text.size() : text.find(' ');
  if (end == std::string_view::npos) return false;
  if (std::find(words.begin(), words.end(), text.substr(0, end)) == words.end()) return false;
  text.remove_prefix(end);
  return last || takeText(text, " ");
}

}  // namespace

bool isNativeLogLine(std::string_view line, std::chrono::system_clock::time_point now) {
  if (line.size() >= kLineLimit) return false;
  std::string_view rest = line;
  const std::string_view stamp = takeDigits(rest, 13, 13);
  // The order matters: each call consumes its part, and || stops at the first mismatch.
  if (stamp.empty() || !takeText(rest, " ") || takeDigits(rest, 1, 16).empty() ||
      !takeText(rest, " ") || !takeField(rest, "source", kSources, false) ||
      !takeField(rest, "phase", kPhases, false) || !takeField(rest, "event", kEvents, true)) {
    return false;
  }
  std::int64_t milliseconds = 0;
  // Safe to subtract '0', as takeDigits let only digits through.
  for (const char digit : stamp) milliseconds = milliseconds * 10 + (digit - '0');
  const std::chrono::system_clock::time_point written{std::chrono::milliseconds{milliseconds}};
  // Both ends are included. With now at 1700000000000 ms, stamps from 1699395200000 to
  // 1700000300000 pass; the lead leaves room for a clock slightly ahead.
  return written >= now - kAge && written <= now + kLead;
}

}  // namespace orvantis
