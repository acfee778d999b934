/*
 * Reduces a plugin answer to a plain bool or integer. Both readers go through answered first,
 * which logs errors and timeouts and passes only an ok answer; a result of another type then reads
 * as false or as no value.
 */
#include "app/core/plugin_clients/plugin_answers.h"

#include "app/core/foundation/debug_log.h"

namespace orvantis::plugin_clients {
namespace {

bool answered(const host::MethodAnswer& answer, const char* method) {
  if (answer.kind == host::MethodAnswer::Kind::kError || answer.kind == host::MethodAnswer::Kind::kTimedOut) {
    debugLine(QString::fromLatin1(method) + QStringLiteral(" did not answer: ") +
              QString::fromStdString(answer.code.empty() ? "timeout" : answer.code));
    return false;
  }
  return answer.ok();
}

}  // namespace

bool boolAnswer(const host::MethodAnswer& answer, const char* method) {
  if (!answered(answer, method)) return false;
  const bool* value = answer.result.As<bool>();
  return value != nullptr && *value;
}

std::optional<std::int64_t> integerAnswer(const host::MethodAnswer& answer, const char* method) {
  if (!answered(answer, method)) return std::nullopt;
  // The integer may arrive in either width; the narrow one is widened without loss.
  if (const auto* wide = answer.result.As<std::int64_t>()) return *wide;
  if (const auto* narrow = answer.result.As<std::int32_t>()) return *narrow;
  return std::nullopt;
}

}  // namespace orvantis::plugin_clients
