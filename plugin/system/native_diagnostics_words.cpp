/*
 * Reduces free text to a small fixed vocabulary, so that log records contain only known words.
 * SourceWord, PhaseWord and EventWord replace anything outside their tables, and SafeRecord joins
 * the three results. Phase and ErrorCategory go further and derive a word from an operation name
 * or message by searching for parts of it.
 */
#include "plugin/system/native_diagnostics_words.h"

#include <algorithm>
#include <array>
#include <utility>

namespace native_diagnostics {
namespace {

constexpr std::array<std::string_view, 4> kSources{"VpnService", "ProxyService", "V2rayManager", "TesselVless"};
constexpr std::array<std::string_view, 10> kPhases{"start",   "stop",      "config",  "status", "process",
                                                    "storage", "operation", "address", "metric", "route"};
// A new event must be added here as well as where it is reported, or it is logged as
// raw_suppressed.
constexpr std::array<std::string_view, 16> kEvents{
    "started",           "stopped",          "failure",      "config_failure", "process_failure", "route_failure",
    "storage_failure",   "stats_failure",    "warning",      "event",          "raw_suppressed",  "not_elevated",
    "invalid_arguments", "firewall_unknown", "firewall_off", "group_policy"};

template <std::size_t N>
std::string_view Checked(const std::array<std::string_view, N>& words, std::string_view word,
                         std::string_view replacement) {
  const auto found = std::find(words.begin(), words.end(), word);
  // Returns the table's own view rather than the caller's, so the result stays valid after the
  // argument is gone.
  return found == words.end() ? replacement : *found;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

std::string_view SourceWord(std::string_view source) { return Checked(kSources, source, "native"); }

std::string_view PhaseWord(std::string_view phase) { return Checked(kPhases, phase, "operation"); }

std::string_view EventWord(std::string_view event) { return Checked(kEvents, event, "raw_suppressed"); }

// The result, such as "source=VpnService phase=start event=failure", is also the key by which
// Store::Write recognises repeats.
std::string SafeRecord(std::string_view source, std::string_view phase, std::string_view event) {
  std::string record = "source=";
  record += SourceWord(source);
  record += " phase=";
  record += PhaseWord(phase);
  record += " event=";
  record += EventWord(event);
  return record;
}

// The first rule found anywhere in the name wins, with case respected: "GetTrafficStats" gives
// status, while "RestartCore" matches no rule and gives operation.
std::string_view Phase(std::string_view operationName) {
  // Order matters: "StopXrayProcess" is a stop, not a process step.
  constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kRules{{
      {"Start", "start"},
      {"Stop", "stop"},
      {"Config", "config"},
      {"Status", "status"},
      {"Stats", "status"},
      {"Process", "process"},
  }};
  for (const auto& [part, phase] : kRules) {
    if (Contains(operationName, part)) {
      return phase;
    }
  }
  return "operation";
}

// Earlier tests take precedence, so "Failed to read process config" is a config_failure. Only
// lower-case "stats" is recognised; "Stats" alone ends as plain failure.
std::string_view ErrorCategory(std::string_view literal) {
  if (Contains(literal, "config") || Contains(literal, "Config")) {
    return "config_failure";
  }
  if (Contains(literal, "process") || Contains(literal, "Process") || Contains(literal, "pipe")) {
    return "process_failure";
  }
  if (Contains(literal, "route") || Contains(literal, "Route")) {
    return "route_failure";
  }
  if (Contains(literal, "stats")) {
    return "stats_failure";
  }
  return "failure";
}

}  // namespace native_diagnostics
