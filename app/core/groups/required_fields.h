#pragma once
// Strict reads of the group answers' members. A member of the wrong type or
// out of range throws AnswerFormatError "Missing or invalid " + key; the
// optional reads take an absent or null member as none.

#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace orvantis::groups {

bool isAbsent(const nlohmann::json& object, const char* key);
[[noreturn]] void throwMissingOrInvalid(const char* key);

// An integer above 0.
std::int64_t requiredId(const nlohmann::json& object, const char* key);
std::optional<std::int64_t> optionalId(const nlohmann::json& object, const char* key);
// An integer of at least 0.
std::optional<std::int64_t> optionalCount(const nlohmann::json& object, const char* key);
QString requiredText(const nlohmann::json& object, const char* key);
bool requiredBool(const nlohmann::json& object, const char* key);
const nlohmann::json& requiredList(const nlohmann::json& object, const char* key);

}  // namespace orvantis::groups
