/*
 * Reads single members out of parsed JSON without throwing when one is missing or has the wrong
 * type. The optional readers look the member up, check its type and only then convert it, so a
 * JSON null is treated like an absent member. The readers with a fallback are built on the
 * optional ones and inherit these rules.
 */
#include "app/core/service_answers/json_fields.h"

#include <cmath>
#include <limits>

namespace orvantis::answers {
namespace {

// The pointer leads into the caller's object, so it holds only while that object lives unchanged.
const nlohmann::json* member(const nlohmann::json& object, const char* key) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

}  // namespace

std::optional<QString> optionalText(const nlohmann::json& object, const char* key) {
  const nlohmann::json* value = member(object, key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return QString::fromStdString(value->get<std::string>());
}

QString textOr(const nlohmann::json& object, const char* key, const QString& fallback) {
  // An empty text that is present is returned as it is; the fallback does not replace it.
  return optionalText(object, key).value_or(fallback);
}

std::optional<std::int64_t> optionalTruncated(const nlohmann::json& object, const char* key) {
  const nlohmann::json* value = member(object, key);
  if (value == nullptr || !value->is_number()) return std::nullopt;
  if (value->is_number_float()) {
    const double number = value->get<double>();
    // Out of range or not a number: nothing an integer can hold.
    if (!std::isfinite(number) || std::fabs(number) >= 9.2e18) return std::nullopt;
    // 3.9 gives 3 and -3.9 gives -3. The limit above lies just under 2^63, about 9.22e18, so the
    // cast cannot overflow.
    return static_cast<std::int64_t>(number);
  }
  // The parser stores non-negative integers as unsigned. Without this check 9223372036854775808,
  // one past the signed maximum, would come out negative.
  if (value->is_number_unsigned() && value->get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max()) {
    return std::nullopt;
  }
  return value->get<std::int64_t>();
}

std::optional<std::int64_t> optionalInteger(const nlohmann::json& object, const char* key) {
  const nlohmann::json* value = member(object, key);
  // True for signed and unsigned integers but not for 5.0, which is stored as a float: none here,
  // though the truncating reader gives 5.
  if (value == nullptr || !value->is_number_integer()) return std::nullopt;
  return optionalTruncated(object, key);
}

std::optional<bool> optionalBool(const nlohmann::json& object, const char* key) {
  const nlohmann::json* value = member(object, key);
  if (value == nullptr || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

bool boolOr(const nlohmann::json& object, const char* key, bool fallback) {
  return optionalBool(object, key).value_or(fallback);
}

bool exactlyTrue(const nlohmann::json& object, const char* key) { return boolOr(object, key, false); }

std::optional<QDateTime> optionalDateTime(const nlohmann::json& object, const char* key) {
  const std::optional<QString> text = optionalText(object, key);
  if (!text) return std::nullopt;
  // A text with neither "Z" nor an offset is taken as local time.
  QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
  if (!parsed.isValid()) return std::nullopt;
  return parsed;
}

}  // namespace orvantis::answers
