#pragma once
// Questions the group operations ask of a read before they send anything.

#include "app/core/groups/group_subscription_read.h"

namespace orvantis::groups {

// The reader owns a group still being set up that nobody has joined yet:
// the only state in which an invitation can be issued or revoked and the
// setup cancelled.
bool isOwnerOfPendingWithOneMember(const GroupSubscriptionRead& read);

}  // namespace orvantis::groups
