#pragma once
// Ties a stored group profile to the user and group it was verified for, so
// that a group member whose profile cannot be downloaded keeps the stored
// servers only when they are provably that group's.

#include <QString>
#include <optional>

#include "app/core/api/orvantis_user.h"
#include "app/core/groups/group_subscription_read.h"

namespace orvantis::account {

inline constexpr const char* kGroupProfileMarkerPreference = "orvantis.group_profile.marker.v1";

// The lower-case hex SHA-256 of the JSON list [identity, group id, role,
// text]; none without an identity (e-mail, else Telegram id), a group id, a
// role or a text.
std::optional<QString> groupProfileMarker(const api::OrvantisUser& user, const groups::GroupSubscriptionRead& group,
                                          const QString& text);

}  // namespace orvantis::account
