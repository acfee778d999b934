/*
 * Reads one member from a JSON element, failing at the first field that breaks its rule.
 */
#include "app/core/groups/group_member.h"

#include <utility>

#include "app/core/groups/required_fields.h"
#include "app/core/service_answers/answer_format_error.h"

namespace orvantis::groups {

GroupMember::GroupMember(std::int64_t userId, QString displayName, GroupRole role)
    : userId_(userId), displayName_(std::move(displayName)), role_(role) {}

GroupMember GroupMember::fromJson(const nlohmann::json& element) {
  // Tested first so that a non-object gets its own message instead of one about a field.
  if (!element.is_object()) throw answers::AnswerFormatError("Missing or invalid member");
  const std::int64_t userId = requiredId(element, "user_id");
  QString displayName = requiredText(element, "display_name").trimmed();
  // The role text is matched as received, without the trimming the name gets.
  const GroupRole role = groupRoleFromText(requiredText(element, "role").toStdString());
  return {userId, std::move(displayName), role};
}

}  // namespace orvantis::groups
