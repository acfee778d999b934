#pragma once
// Lenient reads of answer members: a member that is absent or of another
// type gives the default the answer's model names.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace orvantis::answers {

std::optional<QString> optionalText(const nlohmann::json& object, const char* key);
QString textOr(const nlohmann::json& object, const char* key, const QString& fallback);
// Any number, truncated towards zero.
std::optional<std::int64_t> optionalTruncated(const nlohmann::json& object, const char* key);
// Only an integer number.
std::optional<std::int64_t> optionalInteger(const nlohmann::json& object, const char* key);
std::optional<bool> optionalBool(const nlohmann::json& object, const char* key);
bool boolOr(const nlohmann::json& object, const char* key, bool fallback);
// True only when the member is exactly true.
bool exactlyTrue(const nlohmann::json& object, const char* key);
// ISO 8601 text; none when absent or unparsable.
std::optional<QDateTime> optionalDateTime(const nlohmann::json& object, const char* key);

}  // namespace orvantis::answers
