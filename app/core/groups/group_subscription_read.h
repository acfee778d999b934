#pragma once
// The reader's view of their group, built from the group answer and the
// group devices answer and refused as a whole unless the two agree with
// each other and with the group's status.

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "app/core/groups/group_device.h"
#include "app/core/groups/group_member.h"
#include "app/core/groups/group_read_status.h"
#include "app/core/groups/group_role.h"

namespace orvantis::groups {

class GroupSubscriptionRead {
 public:
  // Throws AnswerFormatError with a fixed message for the first field or
  // consistency rule that fails.
  static GroupSubscriptionRead fromResponses(const nlohmann::json& group, const nlohmann::json& devices);

  GroupReadStatus status() const { return status_; }
  std::optional<std::int64_t> subscriptionId() const { return subscriptionId_; }
  // The reader's own role; none for `solo`.
  std::optional<GroupRole> role() const { return role_; }
  const std::vector<GroupMember>& members() const { return members_; }
  const std::vector<GroupDevice>& devices() const { return devices_; }
  // Bytes.
  std::optional<std::int64_t> trafficUsed() const { return trafficUsed_; }
  std::optional<std::int64_t> trafficLimit() const { return trafficLimit_; }
  std::optional<std::int64_t> deviceCount() const { return deviceCount_; }
  std::optional<std::int64_t> deviceLimit() const { return deviceLimit_; }

  // The devices whose owner is `member`, in the answer's order.
  std::vector<GroupDevice> devicesFor(const GroupMember& member) const;

  friend bool operator==(const GroupSubscriptionRead&, const GroupSubscriptionRead&) = default;

 private:
  GroupSubscriptionRead() = default;

  GroupReadStatus status_ = GroupReadStatus::solo;
  std::optional<std::int64_t> subscriptionId_;
  std::optional<GroupRole> role_;
  std::vector<GroupMember> members_;
  std::vector<GroupDevice> devices_;
  std::optional<std::int64_t> trafficUsed_;
  std::optional<std::int64_t> trafficLimit_;
  std::optional<std::int64_t> deviceCount_;
  std::optional<std::int64_t> deviceLimit_;
};

}  // namespace orvantis::groups
