/*
 * Tests status, role and member count together; a second member makes the answer false.
 */
#include "app/core/groups/group_predicates.h"

namespace orvantis::groups {

bool isOwnerOfPendingWithOneMember(const GroupSubscriptionRead& read) {
  return read.status() == GroupReadStatus::pendingProvisioning && read.role() == GroupRole::owner &&
         read.members().size() == 1;
}

}  // namespace orvantis::groups
