/*
 * Maps the two group roles to the service's texts and back, by exact comparison.
 */
#include "app/core/groups/group_role.h"

#include "app/core/service_answers/answer_format_error.h"

namespace orvantis::groups {

// Every value other than owner gives "MEMBER", so a third role would too.
std::string_view groupRoleText(GroupRole role) { return role == GroupRole::owner ? "OWNER" : "MEMBER"; }

GroupRole groupRoleFromText(std::string_view text) {
  if (text == "OWNER") return GroupRole::owner;
  if (text == "MEMBER") return GroupRole::member;
  throw answers::AnswerFormatError("Unknown group role");
}

}  // namespace orvantis::groups
