#pragma once
// The rules that tie a group read's members, devices, role and usage to its
// status.

#include "app/core/groups/group_subscription_read.h"

namespace orvantis::groups {

// Throws AnswerFormatError with the message of the first rule the read breaks.
void requireConsistent(const GroupSubscriptionRead& read);

}  // namespace orvantis::groups
