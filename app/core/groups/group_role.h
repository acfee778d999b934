#pragma once
// The reader's or a member's place in a group, as the service names it.

#include <string_view>

namespace orvantis::groups {

enum class GroupRole { owner, member };

// "OWNER", "MEMBER".
std::string_view groupRoleText(GroupRole role);
// Any other text (other letter case included) throws AnswerFormatError
// "Unknown group role".
GroupRole groupRoleFromText(std::string_view text);

}  // namespace orvantis::groups
