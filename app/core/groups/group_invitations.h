#pragma once
// Invitations into other people's groups, from GET /groups/invitations/mine.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <vector>

namespace orvantis::groups {

struct GroupIncomingInvitation {
  std::int64_t invitationId = 0;
  QString ownerName;  // trimmed
  QDateTime expiresAt;

  friend bool operator==(const GroupIncomingInvitation&, const GroupIncomingInvitation&) = default;
};

// `invitations` must be a list ("Invalid incoming invitation list"); each
// element an object with an integer `invitation_id` and `group_id` above 0,
// a text `owner_name` and a parsable `expires_at` ("Invalid incoming
// invitation"); the numbers distinct ("Duplicate incoming invitation ID").
// Violations throw AnswerFormatError with that message.
std::vector<GroupIncomingInvitation> incomingInvitations(const nlohmann::json& answer);

}  // namespace orvantis::groups
