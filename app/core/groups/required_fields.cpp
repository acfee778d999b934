/*
 * Wraps the lenient JSON readers, which report a bad value as none, and turns that none into an
 * exception naming the key. Optional variants first ask whether the member is absent or null, so
 * only a value that is present can fail.
 */
#include "app/core/groups/required_fields.h"

#include <string>
#include <utility>

#include "app/core/service_answers/answer_format_error.h"
#include "app/core/service_answers/json_fields.h"

namespace orvantis::groups {

bool isAbsent(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() || it->is_null();
}

// Never returns, which is why callers can dereference their value right after the check.
void throwMissingOrInvalid(const char* key) {
  throw answers::AnswerFormatError(std::string("Missing or invalid ") + key);
}

std::int64_t requiredId(const nlohmann::json& object, const char* key) {
  const std::optional<std::int64_t> value = answers::optionalInteger(object, key);
  if (!value || *value < 1) throwMissingOrInvalid(key);
  return *value;
}

// Only absence gives none: a present 0 throws, as it does for a required id.
std::optional<std::int64_t> optionalId(const nlohmann::json& object, const char* key) {
  if (isAbsent(object, key)) return std::nullopt;
  return requiredId(object, key);
}

std::optional<std::int64_t> optionalCount(const nlohmann::json& object, const char* key) {
  if (isAbsent(object, key)) return std::nullopt;
  const std::optional<std::int64_t> value = answers::optionalInteger(object, key);
  // Zero is a valid count, unlike an id; -1 throws.
  if (!value || *value < 0) throwMissingOrInvalid(key);
  return value;
}

QString requiredText(const nlohmann::json& object, const char* key) {
  std::optional<QString> text = answers::optionalText(object, key);
  if (!text) throwMissingOrInvalid(key);
  // Moves the string out of the local optional instead of copying it.
  return *std::move(text);
}

bool requiredBool(const nlohmann::json& object, const char* key) {
  const std::optional<bool> value = answers::optionalBool(object, key);
  if (!value) throwMissingOrInvalid(key);
  return *value;
}

// The result refers into the object passed in, so that object must outlive its use.
const nlohmann::json& requiredList(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_array()) throwMissingOrInvalid(key);
  return *it;
}

}  // namespace orvantis::groups
