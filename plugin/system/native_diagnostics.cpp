/*
 * Owns the process-wide log store and turns failure codes and traced literals into records.
 * Configure publishes the store through an atomic pointer, and Emit reads it, doing nothing while
 * it is null. The two report functions and the SafeStream destructor all end in Emit.
 */
#include "plugin/system/native_diagnostics.h"

#include <atomic>
#include <mutex>

namespace native_diagnostics {
namespace {

constexpr std::uintmax_t kPluginMaxBytes = 2 << 20;  // 2 MiB

std::once_flag configureOnce;
std::atomic<Store*> globalStore{nullptr};

}  // namespace

void Configure(const std::filesystem::path& folder) {
  // Exceptions are caught inside the callable, so call_once counts even a failed attempt as done
  // and later calls do not retry.
  std::call_once(configureOnce, [&folder] {
    try {
      // Never deleted: a thread that reports late during shutdown must still find it.
      globalStore.store(new Store(folder, kPluginMaxBytes));
    } catch (...) {
      // Without a store the plugin simply runs unlogged.
    }
  });
}

Store* GlobalStore() { return globalStore.load(); }

void Emit(std::string_view source, std::string_view phase, std::string_view event) {
  Store* store = GlobalStore();
  // The test uses the normalised words, so a status record with an unknown event is dropped too,
  // because EventWord turns that event into raw_suppressed.
  if (store == nullptr || (PhaseWord(phase) == "status" && EventWord(event) == "raw_suppressed")) {
    return;
  }
  store->Write(source, phase, event);
}

std::optional<PhaseEvent> VpnFailureWords(VpnFailureStage stage) {
  switch (stage) {
    case VpnFailureStage::Config:
      return PhaseEvent{"config", "config_failure"};
    case VpnFailureStage::Start:
      return PhaseEvent{"start", "process_failure"};
    case VpnFailureStage::Address:
      return PhaseEvent{"address", "route_failure"};
    case VpnFailureStage::Metric:
      return PhaseEvent{"metric", "route_failure"};
    // Both route stages share one pair of words, so the log cannot tell them apart.
    case VpnFailureStage::Route:
    case VpnFailureStage::DefaultRoute:
      return PhaseEvent{"route", "route_failure"};
    case VpnFailureStage::Stop:
      return PhaseEvent{"stop", "process_failure"};
  }
  return std::nullopt;
}

void ReportVpnFailure(VpnFailureStage stage) {
  if (const auto words = VpnFailureWords(stage)) {
    Emit("VpnService", words->phase, words->event);
  }
}

std::optional<PhaseEvent> KillSwitchRefusalWords(KillSwitchRefusal reason) {
  switch (reason) {
    case KillSwitchRefusal::NotElevated:
      return PhaseEvent{"start", "not_elevated"};
    case KillSwitchRefusal::InvalidArguments:
      return PhaseEvent{"start", "invalid_arguments"};
    case KillSwitchRefusal::FirewallUnknown:
      return PhaseEvent{"start", "firewall_unknown"};
    case KillSwitchRefusal::FirewallOff:
      return PhaseEvent{"start", "firewall_off"};
    case KillSwitchRefusal::GroupPolicy:
      return PhaseEvent{"start", "group_policy"};
  }
  return std::nullopt;
}

void ReportKillSwitchRefusal(KillSwitchRefusal reason) {
  if (const auto words = KillSwitchRefusalWords(reason)) {
    Emit("VpnService", words->phase, words->event);
  }
}

// The members are views, but SourceWord and Phase return static words, so the tracer does not
// depend on how long its arguments live.
SafeStream::SafeStream(std::string_view source, std::string_view operationName)
    : source(SourceWord(source)), phase(Phase(operationName)), event("raw_suppressed") {}

SafeStream::~SafeStream() { Emit(source, phase, event); }

void SafeStream::Classify(std::string_view literal) {
  // Matching is case-sensitive and the last matching literal wins. "Failed to add route" sets
  // route_failure, and a later literal with neither word leaves that in place.
  if (literal.find("Failed") != std::string_view::npos || literal.find("Error") != std::string_view::npos) {
    event = ErrorCategory(literal);
  }
}

}  // namespace native_diagnostics
