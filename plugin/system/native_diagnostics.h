#pragma once

// The plugin's diagnostics log: process-wide entry points that report
// three-word records to one store under the folder given by Configure.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

#include "plugin/system/native_diagnostics_store.h"
#include "plugin/system/native_diagnostics_words.h"

namespace native_diagnostics {

// Creates the process's store under folder; only the first call counts.
void Configure(const std::filesystem::path& folder);

// The store made by Configure, or nullptr before it (or if creating it failed).
Store* GlobalStore();

// Writes one record through the global store; status/raw_suppressed is
// dropped because routine status polling would otherwise flood the log.
void Emit(std::string_view source, std::string_view phase, std::string_view event);

// Where the VPN tunnel set-up failed; the numbers are shared with the caller.
enum class VpnFailureStage : int {
  Config = 0,
  Start = 1,
  Address = 2,
  Metric = 3,
  Route = 4,
  DefaultRoute = 5,
  Stop = 6,
};

struct PhaseEvent {
  std::string_view phase;
  std::string_view event;
};

// The record words for a stage, or nothing for a value outside the enum.
std::optional<PhaseEvent> VpnFailureWords(VpnFailureStage stage);

// Emits the stage's record from VpnService; unknown stages report nothing.
void ReportVpnFailure(VpnFailureStage stage);

// Why a kill switch would not arm, each its own word in the log: a
// firewall that is off or overridden by group policy would block nothing.
enum class KillSwitchRefusal : int {
  NotElevated = 0,
  InvalidArguments = 1,  // an application path or server list that must not reach the firewall
  FirewallUnknown = 2,   // the system would not tell the firewall's state
  FirewallOff = 3,       // off in some profile
  GroupPolicy = 4,       // group policy overrides the local firewall policy
};

// The record words for a reason, or nothing for a value outside the enum.
std::optional<PhaseEvent> KillSwitchRefusalWords(KillSwitchRefusal reason);

// Emits the reason's record from VpnService; unknown reasons report nothing.
void ReportKillSwitchRefusal(KillSwitchRefusal reason);

// A tracer that reads like an output stream but keeps only its phase and a
// failure category: string literals are classified, every other value
// (std::string, const char*, numbers, paths) is thrown away unread, because
// only literals are known to be free of private data. The record is emitted
// when the tracer goes out of scope.
class SafeStream {
 public:
  SafeStream(std::string_view source, std::string_view operationName);
  SafeStream(const SafeStream&) = delete;
  SafeStream& operator=(const SafeStream&) = delete;
  ~SafeStream();

  template <std::size_t N>
  SafeStream& operator<<(const char (&literal)[N]) {
    Classify(std::string_view(literal, N - 1));
    return *this;
  }

  template <typename T>
  SafeStream& operator<<(const T&) {
    return *this;
  }

 private:
  void Classify(std::string_view literal);

  std::string_view source;
  std::string_view phase;
  std::string_view event;
};

}  // namespace native_diagnostics
