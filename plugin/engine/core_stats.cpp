/*
 * Extracts traffic counters and the statistics address from text by searching for patterns rather
 * than parsing JSON. Counters take one of two paths: ParseStatsQueryLines fills a map from which
 * ProxyTraffic picks the proxy's pair, or ParseTunnelStats adds that pair up directly from the
 * entries. The two address finders search the "api" section alike but differ in strictness: one
 * returns what it finds or nothing, the other accepts only a loopback address and otherwise falls
 * back to the default.
 */
#include "plugin/engine/core_stats.h"

#include <charconv>
#include <regex>

namespace orvantis::engine {
namespace {

// Stops at the first character that is not a digit, so " 42 }" gives 42. Text without a leading
// number, or a number beyond 64 bits, gives 0.
std::int64_t LeadingInteger(std::string_view text) {
  std::size_t start = 0;
  while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data() + start, text.data() + text.size(), value);
  return error == std::errc() ? value : 0;
}

}  // namespace

// Name and value are carried from line to line until a closing brace stores them: a line with
// "name": "x", one with "value": 7 and one with } yield x = 7. Name and value must stand on
// separate lines, because a line holding a name is not searched for a value. A repeated name keeps
// its last value.
CounterMap ParseStatsQueryLines(std::string_view output) {
  CounterMap counters;
  std::string name;
  std::int64_t value = 0;
  std::size_t lineStart = 0;
  while (lineStart < output.size()) {
    std::size_t lineEnd = output.find('\n', lineStart);
    if (lineEnd == std::string_view::npos) lineEnd = output.size();
    const std::string_view line = output.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;

    if (const std::size_t at = line.find("\"name\""); line.size() > 5 && at != std::string_view::npos) {
      const std::size_t colon = line.find(':', at);
      // A failed search passes npos down the chain, so one test of close covers a missing colon or
      // quote.
      const std::size_t open = colon == std::string_view::npos ? colon : line.find('"', colon);
      const std::size_t close = open == std::string_view::npos ? open : line.find('"', open + 1);
      if (close != std::string_view::npos) name = std::string(line.substr(open + 1, close - open - 1));
    } else if (const std::size_t at = line.find("\"value\"");
               line.size() > 6 && at != std::string_view::npos) {
      const std::size_t colon = line.find(':', at);
      value = 0;
      if (colon != std::string_view::npos) {
        std::string_view rest = line.substr(colon + 1);
        rest = rest.substr(0, rest.find(','));
        value = LeadingInteger(rest);
      }
    }
    // Braces without a pending name store nothing. Resetting both variables keeps an entry that
    // lacks a value from inheriting the previous one; it is stored as 0.
    if (!line.empty() && line.find('}') != std::string_view::npos && !name.empty()) {
      counters[name] = value;
      name.clear();
      value = 0;
    }
  }
  return counters;
}

TrafficTotals ProxyTraffic(const CounterMap& counters) {
  TrafficTotals totals;
  if (auto it = counters.find(kProxyUplinkCounter); it != counters.end()) totals.uplink = it->second;
  if (auto it = counters.find(kProxyDownlinkCounter); it != counters.end()) totals.downlink = it->second;
  return totals;
}

// An empty list gives unchanged totals rather than none, so the caller can tell "no traffic yet"
// from a failed query. Amounts are added, so repeated entries for one counter sum up.
std::optional<TrafficTotals> ParseTunnelStats(std::string_view output) {
  const std::size_t stat = output.size() >= 6 ? output.find("\"stat\"") : std::string_view::npos;
  const std::size_t list = stat == std::string_view::npos ? stat : output.find('[', stat);
  if (list == std::string_view::npos) return std::nullopt;
  static const std::regex namePattern(R"re("name"\s*:\s*"([^"]+)")re");
  static const std::regex valuePattern(R"re("value"\s*:\s*(\d+))re");
  TrafficTotals totals;
  std::size_t scan = list + 1;
  for (;;) {
    const std::size_t open = output.find('{', scan);
    // An entry ends at the first closing brace, which relies on the entries being flat objects.
    const std::size_t close = open == std::string_view::npos ? open : output.find('}', open);
    if (close == std::string_view::npos) break;
    const std::string entry(output.substr(open, close - open + 1));
    scan = close + 1;
    std::smatch name;
    std::smatch value;
    if (!std::regex_search(entry, name, namePattern)) continue;
    const std::int64_t amount =
        std::regex_search(entry, value, valuePattern) ? LeadingInteger(value[1].str()) : 0;
    if (name[1].str().find(kProxyUplinkCounter) != std::string::npos) {
      totals.uplink += amount;
    } else if (name[1].str().find(kProxyDownlinkCounter) != std::string::npos) {
      totals.downlink += amount;
    }
  }
  return totals;
}

std::optional<std::string> DetectApiAddressInConfig(std::string_view config) {
  try {
    const std::string text(config);
    // [\s\S] also matches line breaks, which a plain dot does not. The lazy match ends at the
    // first closing brace, so members after a nested object are not seen.
    const std::regex section(R"re("api"\s*:\s*\{([\s\S]*?)\})re", std::regex::icase);
    std::smatch match;
    if (!std::regex_search(text, match, section)) return std::nullopt;
    const std::string body = match[1].str();
    std::smatch found;
    if (std::regex_search(body, found, std::regex(R"re("listen"\s*:\s*"([^"]+)")re"))) {
      return found[1].str();
    }
    std::smatch address;
    std::smatch port;
    const bool hasAddress =
        std::regex_search(body, address, std::regex(R"re("address"\s*:\s*"([^"]+)")re"));
    const bool hasPort = std::regex_search(body, port, std::regex(R"re("port"\s*:\s*(\d+))re"));
    if (hasAddress) {
      const std::string host = address[1].str();
      // An address that already has a colon is returned as it stands; otherwise "localhost" with
      // port 8080 becomes "localhost:8080".
      if (!hasPort || host.find(':') != std::string::npos) return host;
      return host + ":" + port[1].str();
    }
    if (hasPort) return "127.0.0.1:" + port[1].str();
  } catch (const std::regex_error&) {
    // A pathological text can exhaust the regex engine; it has no address then.
  }
  return std::nullopt;
}

}  // namespace orvantis::engine

namespace vpn_stats {

std::string ApiAddress(std::string_view config) {
  static const std::regex section(R"re("api"\s*:\s*\{([\s\S]*?)\})re");
  static const std::regex listen(R"re("listen"\s*:\s*"([^"]+)")re");
  static const std::regex loopback(R"re(^127\.0\.0\.1:([0-9]{1,5})$)re");
  try {
    const std::string text(config);
    std::smatch match;
    if (!std::regex_search(text, match, section)) return orvantis::engine::kDefaultApiAddress;
    const std::string body = match[1].str();
    std::smatch found;
    if (!std::regex_search(body, found, listen)) return orvantis::engine::kDefaultApiAddress;
    const std::string address = found[1].str();
    std::smatch port;
    // regex_match must cover the whole address, so another host or a trailing character selects
    // the default.
    if (!std::regex_match(address, port, loopback)) return orvantis::engine::kDefaultApiAddress;
    // At most five digits reach stoi, so it cannot overflow; 70000 gets this far and fails the
    // range check below.
    const int number = std::stoi(port[1].str());
    return number >= 1 && number <= 65535 ? address : orvantis::engine::kDefaultApiAddress;
  } catch (const std::regex_error&) {
    return orvantis::engine::kDefaultApiAddress;
  }
}

}  // namespace vpn_stats
