/*
 * Turns the invitation list into values, refusing the whole answer if one element is malformed or
 * repeats an id. Elements keep the order in which they arrived.
 */
#include "app/core/groups/group_invitations.h"

#include <set>

#include "app/core/api/api_error.h"
#include "app/core/service_answers/answer_format_error.h"
#include "app/core/service_answers/json_fields.h"

namespace orvantis::groups {
namespace {

GroupIncomingInvitation invitationOf(const nlohmann::json& element) {
  const auto id = answers::optionalInteger(element, "invitation_id");
  const auto group = answers::optionalInteger(element, "group_id");
  const auto owner = answers::optionalText(element, "owner_name");
  const auto expires = answers::optionalDateTime(element, "expires_at");
  // The optionals are tested for presence before their values are compared, and the return below
  // relies on all of them being set.
  if (!element.is_object() || !id || *id < 1 || !group || *group < 1 || !owner || !expires) {
    throw answers::AnswerFormatError("Invalid incoming invitation");
  }
  // The group id was only needed for the check and is not kept.
  return {*id, owner->trimmed(), *expires};
}

}  // namespace

std::vector<GroupIncomingInvitation> incomingInvitations(const nlohmann::json& answer) {
  const auto list = answer.find("invitations");
  if (list == answer.end() || !list->is_array()) throw answers::AnswerFormatError("Invalid incoming invitation list");
  std::vector<GroupIncomingInvitation> invitations;
  std::set<std::int64_t> seen;
  for (const nlohmann::json& element : *list) {
    invitations.push_back(invitationOf(element));
    // insert() reports false for an id already in the set: ids 4, 9, 4 throw at the third element.
    if (!seen.insert(invitations.back().invitationId).second) {
      throw answers::AnswerFormatError("Duplicate incoming invitation ID");
    }
  }
  return invitations;
}

}  // namespace orvantis::groups
