/*
 * Checks a filled group read against the rules for its status. Rules on members and devices come
 * first and hold for every status; the rest depend on whether the group is solo, active or
 * something else. Later checks rely on earlier ones having passed, so their order must stay.
 */
#include "app/core/groups/group_read_consistency.h"

#include <algorithm>
#include <set>

#include "app/core/service_answers/answer_format_error.h"

namespace orvantis::groups {
namespace {

void require(bool holds, const char* message) {
  if (!holds) throw answers::AnswerFormatError(message);
}

// User ids and device ids must each be unique, and each device must belong to a listed member. Two
// empty lists pass, which a solo read needs.
bool membershipMatchesDevices(const GroupSubscriptionRead& read) {
  std::set<std::int64_t> memberIds;
  for (const GroupMember& member : read.members()) {
    if (!memberIds.insert(member.userId()).second) return false;
  }
  std::set<QString> deviceIds;
  for (const GroupDevice& device : read.devices()) {
    if (!memberIds.contains(device.ownerUserId())) return false;
    if (!deviceIds.insert(device.deviceId()).second) return false;
  }
  return true;
}

// Tests presence, not value: a traffic figure of 0 still counts as usage.
bool hasAnyUsage(const GroupSubscriptionRead& read) {
  return read.trafficUsed() || read.trafficLimit() || read.deviceCount() || read.deviceLimit();
}

bool hasAllUsage(const GroupSubscriptionRead& read) {
  return read.trafficUsed() && read.trafficLimit() && read.deviceCount() && read.deviceLimit();
}

auto countWithRole(const GroupSubscriptionRead& read, GroupRole role) {
  return std::ranges::count_if(read.members(), [role](const GroupMember& member) { return member.role() == role; });
}

// One or two people, exactly one of them the owner. A reader who is not the owner must see two,
// since the owner is listed too.
bool roleMatchesMembership(const GroupSubscriptionRead& read) {
  const std::size_t size = read.members().size();
  if (!read.role() || size < 1 || size > 2) return false;
  if (countWithRole(read, GroupRole::owner) != 1) return false;
  return read.role() == GroupRole::owner || size == 2;
}

// An active group has a subscription, two members and all four usage figures. The presence test
// comes first because the lines below dereference the figures.
bool activeUsageAgrees(const GroupSubscriptionRead& read) {
  if (!read.subscriptionId() || read.members().size() != 2 || !hasAllUsage(read)) return false;
  const std::int64_t count = *read.deviceCount();
  if (count != static_cast<std::int64_t>(read.devices().size())) return false;
  // A limit of 0 turns the comparison off: 3 devices pass with limit 0 or 3 but fail with limit 2.
  return *read.deviceLimit() == 0 || count <= *read.deviceLimit();
}

// The owner may remove every device, a member only their own.
bool deviceRightsAgree(const GroupSubscriptionRead& read) {
  // Safe to dereference only because roleMatchesMembership has already required a role.
  const GroupRole role = *read.role();
  // Finds the reader by role. With two members and exactly one owner, each role occurs once, so
  // the search always succeeds and names one person.
  const auto own = std::ranges::find_if(read.members(), [role](const GroupMember& m) { return m.role() == role; });
  return std::ranges::all_of(read.devices(), [&](const GroupDevice& device) {
    return device.canRemove() == (role == GroupRole::owner || device.ownerUserId() == own->userId());
  });
}

}  // namespace

void requireConsistent(const GroupSubscriptionRead& read) {
  require(membershipMatchesDevices(read), "Inconsistent group membership or devices");
  if (read.status() == GroupReadStatus::solo) {
    // A subscription id is not among the things refused here.
    require(!read.role() && read.members().empty() && read.devices().empty() && !hasAnyUsage(read),
            "Solo response contains group rights or usage");
    return;
  }
  require(roleMatchesMembership(read), "Inconsistent group role or membership");
  if (read.status() == GroupReadStatus::active) {
    require(activeUsageAgrees(read), "Inconsistent active group usage");
    require(deviceRightsAgree(read), "Inconsistent group device rights");
    return;
  }
  // The remaining statuses may list members and a role, but no devices and no usage figures, not
  // even zeros.
  require(read.devices().empty() && !hasAnyUsage(read), "Inactive group exposes usage or devices");
}

}  // namespace orvantis::groups
