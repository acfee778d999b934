#pragma once

// One diagnostic record and its text: compact JSON with the keys in a fixed
// order, the one format shared by the memory ring, the journal and exports.

#include <cstdint>
#include <string>
#include <vector>

#include "app/core/diagnostics/diagnostic_enums.h"
#include "app/core/diagnostics/utc_time.h"

namespace orvantis {

struct DiagnosticRecord {
  UtcTime utc;
  std::uint64_t mono = 0;  // milliseconds since the recorder was created
  std::string version;
  std::string build;
  std::string platform;
  DiagnosticSource source = DiagnosticSource::framework;
  DiagnosticCode code = DiagnosticCode::failed;
  DiagnosticStage stage = DiagnosticStage::operation;
  DiagnosticAction action = DiagnosticAction::unknown;
  DiagnosticRoute route = DiagnosticRoute::unknown;
  DiagnosticSeverity severity = DiagnosticSeverity::info;
  std::string incident;
  std::string error;               // failure category
  std::vector<std::string> stack;  // safe locations
};

// {"utc":…,"mono":…,"version":…,"build":…,"platform":…,"source":…,"code":…,
//  "stage":…,"action":…,"route":…,"severity":…,"incident":…,"error":…,"stack":[…]}
std::string encodeRecord(const DiagnosticRecord& record);

}  // namespace orvantis
