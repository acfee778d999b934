/*
 * Builds a device from one JSON element, checking fields in a fixed order, so the first bad one
 * decides the error message. The shared field readers throw on their own; this code adds the rules
 * for blank ids, blank names and the platform.
 */
#include "app/core/groups/group_device.h"

#include <utility>

#include "app/core/groups/required_fields.h"
#include "app/core/service_answers/answer_format_error.h"
#include "app/core/service_answers/json_fields.h"

namespace orvantis::groups {
namespace {

// An absent, null or blank name gives none, while a name that is not text still throws. "  Phone "
// becomes "Phone".
std::optional<QString> nameOf(const nlohmann::json& element) {
  if (isAbsent(element, "name")) return std::nullopt;
  QString name = requiredText(element, "name").trimmed();
  if (name.isEmpty()) return std::nullopt;
  return name;
}

}  // namespace

GroupDevice::GroupDevice(QString deviceId, std::int64_t ownerUserId, std::optional<QString> name, bool canRemove)
    : deviceId_(std::move(deviceId)), ownerUserId_(ownerUserId), name_(std::move(name)), canRemove_(canRemove) {}

GroupDevice GroupDevice::fromJson(const nlohmann::json& element) {
  if (!element.is_object()) throw answers::AnswerFormatError("Missing or invalid device");
  QString deviceId = requiredText(element, "device_id");
  // The text reader accepts an empty string, so emptiness needs its own test.
  if (deviceId.isEmpty()) throwMissingOrInvalid("device_id");
  const std::int64_t ownerUserId = requiredId(element, "owner_user_id");
  std::optional<QString> name = nameOf(element);
  const bool canRemove = requiredBool(element, "can_remove");
  // The platform is checked for form and then dropped.
  if (!isAbsent(element, "platform") && !answers::optionalText(element, "platform")) {
    throw answers::AnswerFormatError("Invalid platform");
  }
  return {std::move(deviceId), ownerUserId, std::move(name), canRemove};
}

}  // namespace orvantis::groups
