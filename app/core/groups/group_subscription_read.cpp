/*
 * Assembles a group read from two answers. Statuses are compared first, then the lists and
 * optional figures are parsed, and the cross-field rules run last on the filled object. An
 * exception at any step discards the partly filled read, so callers never receive one.
 */
#include "app/core/groups/group_subscription_read.h"

#include <algorithm>
#include <iterator>

#include "app/core/groups/group_read_consistency.h"
#include "app/core/groups/required_fields.h"
#include "app/core/service_answers/answer_format_error.h"

namespace orvantis::groups {
namespace {

GroupReadStatus statusOf(const nlohmann::json& answer) {
  return groupReadStatusFromText(requiredText(answer, "status").toStdString());
}

// Works for any type with a static fromJson. The first bad element throws and ends the whole read;
// an empty list gives an empty vector.
template <typename Element>
std::vector<Element> elementsOf(const nlohmann::json& answer, const char* key) {
  std::vector<Element> elements;
  for (const nlohmann::json& element : requiredList(answer, key)) elements.push_back(Element::fromJson(element));
  return elements;
}

// Absent or null gives none; whether the status allows that is decided later by requireConsistent.
std::optional<GroupRole> roleOf(const nlohmann::json& answer) {
  if (isAbsent(answer, "role")) return std::nullopt;
  return groupRoleFromText(requiredText(answer, "role").toStdString());
}

}  // namespace

GroupSubscriptionRead GroupSubscriptionRead::fromResponses(const nlohmann::json& group, const nlohmann::json& devices) {
  GroupSubscriptionRead read;
  read.status_ = statusOf(group);
  // Both answers carry their own status: "active" in one and "suspended" in the other is refused
  // before any list is parsed.
  if (statusOf(devices) != read.status_) throw answers::AnswerFormatError("Group read statuses differ");
  read.members_ = elementsOf<GroupMember>(group, "members");
  read.devices_ = elementsOf<GroupDevice>(devices, "devices");
  read.subscriptionId_ = optionalId(group, "subscription_id");
  read.role_ = roleOf(group);
  // An absent figure stays none instead of becoming 0, because the consistency rules tell the two
  // apart.
  read.trafficUsed_ = optionalCount(group, "traffic_used");
  read.trafficLimit_ = optionalCount(group, "traffic_limit");
  read.deviceCount_ = optionalCount(group, "device_count");
  read.deviceLimit_ = optionalCount(group, "device_limit");
  // Invitations are read through their own endpoint only.
  if (group.contains("pending_invitation"))
    throw answers::AnswerFormatError("Owner group read exposes invitation data");
  // Must follow all the assignments above, since it judges the finished fields.
  requireConsistent(read);
  return read;
}

// Matches on user id and returns copies; a member without devices gets an empty vector.
std::vector<GroupDevice> GroupSubscriptionRead::devicesFor(const GroupMember& member) const {
  std::vector<GroupDevice> owned;
  std::copy_if(devices_.begin(), devices_.end(), std::back_inserter(owned),
               [&member](const GroupDevice& device) { return device.ownerUserId() == member.userId(); });
  return owned;
}

}  // namespace orvantis::groups
