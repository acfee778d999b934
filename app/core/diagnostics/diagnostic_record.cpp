/*
 * Writes a record as one line of JSON text.
 */
#include "app/core/diagnostics/diagnostic_record.h"

#include <nlohmann/json.hpp>

namespace orvantis {

std::string encodeRecord(const DiagnosticRecord& record) {
  // ordered_json keeps the order of assignment, where plain json would sort the keys; moving a
  // line below changes the format.
  nlohmann::ordered_json json;
  json["utc"] = formatUtc(record.utc);
  json["mono"] = record.mono;
  json["version"] = record.version;
  json["build"] = record.build;
  json["platform"] = record.platform;
  json["source"] = toText(record.source);
  json["code"] = toText(record.code);
  json["stage"] = toText(record.stage);
  json["action"] = toText(record.action);
  json["route"] = toText(record.route);
  json["severity"] = toText(record.severity);
  json["incident"] = record.incident;
  json["error"] = record.error;
  json["stack"] = record.stack;
  // Without an indent the text has no line breaks, and those inside values are escaped.
  return json.dump();
}

}  // namespace orvantis
