#pragma once
// The confirmations the group-changing requests must carry. Each check
// throws AnswerFormatError with its fixed message when the answer lacks it.

#include <QString>
#include <nlohmann/json.hpp>

namespace orvantis::groups {

// Exactly {"status": "accepted"}.
void checkInvitationSubmitted(const nlohmann::json& answer);
// An integer `group_id` above 0 and `status` "pending_provisioning".
void checkGroupAccepted(const nlohmann::json& answer);
void checkGroupReserved(const nlohmann::json& answer);
// `rejected` true.
void checkInvitationRejected(const nlohmann::json& answer);
// `revoked` true.
void checkInvitationRevoked(const nlohmann::json& answer);
// Both `deleted` and `profile_disconnect_requested` booleans; true when both are true.
bool groupDeviceDeleted(const nlohmann::json& answer);

// "gd1_" and 22 base64url characters.
bool isGroupDeviceId(const QString& id);

}  // namespace orvantis::groups
