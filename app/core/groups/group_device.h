#pragma once
// One device on a group's shared subscription, with the reader's right to
// remove it.

#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace orvantis::groups {

class GroupDevice {
 public:
  GroupDevice(QString deviceId, std::int64_t ownerUserId, std::optional<QString> name, bool canRemove);

  // An element of `devices`: an object ("Missing or invalid device") with a
  // non-empty text `device_id`, an integer `owner_user_id` above 0, an
  // optional text `name`, a bool `can_remove`, and `platform` absent or a
  // text ("Invalid platform"; not kept). Violations throw AnswerFormatError.
  static GroupDevice fromJson(const nlohmann::json& element);

  const QString& deviceId() const { return deviceId_; }
  std::int64_t ownerUserId() const { return ownerUserId_; }
  // Trimmed and non-empty, or none.
  const std::optional<QString>& name() const { return name_; }
  bool canRemove() const { return canRemove_; }

  friend bool operator==(const GroupDevice&, const GroupDevice&) = default;

 private:
  QString deviceId_;
  std::int64_t ownerUserId_;
  std::optional<QString> name_;
  bool canRemove_;
};

}  // namespace orvantis::groups
