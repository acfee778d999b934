#pragma once
// Where a group stands, as the service names it.

#include <string_view>

namespace orvantis::groups {

enum class GroupReadStatus { solo, pendingProvisioning, active, suspended, reconcileRequired };

// "solo", "pending_provisioning", "active", "suspended", "reconcile_required".
std::string_view groupReadStatusText(GroupReadStatus status);
// Any other text throws AnswerFormatError "Unknown group status".
GroupReadStatus groupReadStatusFromText(std::string_view text);

}  // namespace orvantis::groups
