#pragma once
// One person of a group as the reader sees them.

#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "app/core/groups/group_role.h"

namespace orvantis::groups {

class GroupMember {
 public:
  GroupMember(std::int64_t userId, QString displayName, GroupRole role);

  // An element of `members`: an object ("Missing or invalid member") with an
  // integer `user_id` above 0, a text `display_name` and a known `role`.
  // Violations throw AnswerFormatError.
  static GroupMember fromJson(const nlohmann::json& element);

  std::int64_t userId() const { return userId_; }
  // Trimmed; may be empty.
  const QString& displayName() const { return displayName_; }
  GroupRole role() const { return role_; }

  friend bool operator==(const GroupMember&, const GroupMember&) = default;

 private:
  std::int64_t userId_;
  QString displayName_;
  GroupRole role_;
};

}  // namespace orvantis::groups
