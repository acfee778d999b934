/*
 * Reduces user, group, role and profile text to one digest, so that comparing two markers compares
 * all four at once.
 */
#include "app/core/account/group_profile_marker.h"

#include <nlohmann/json.hpp>
#include <string>

#include "app/core/foundation/text_digest.h"

namespace orvantis::account {
namespace {

std::optional<std::string> identityOf(const api::OrvantisUser& user) {
  const QString email = user.email.value_or(QString()).trimmed().toLower();
  if (!email.isEmpty()) return "email:" + email.toStdString();
  if (user.telegramId) return "telegram:" + std::to_string(*user.telegramId);
  return std::nullopt;
}

}  // namespace

std::optional<QString> groupProfileMarker(const api::OrvantisUser& user, const groups::GroupSubscriptionRead& group,
                                          const QString& text) {
  const std::optional<std::string> identity = identityOf(user);
  if (!identity || !group.subscriptionId() || !group.role() || text.isEmpty()) return std::nullopt;
  // The role by its enumeration name (owner, member), not the service text.
  const std::string role = *group.role() == groups::GroupRole::owner ? "owner" : "member";
  // JSON quotes and escapes each string, so neighbouring parts cannot run together into the same
  // input. Changing the order or form of this list would invalidate every stored marker.
  const nlohmann::json list = nlohmann::json::array({*identity, *group.subscriptionId(), role, text.toStdString()});
  return sha256Hex(QByteArray::fromStdString(list.dump()));
}

}  // namespace orvantis::account
