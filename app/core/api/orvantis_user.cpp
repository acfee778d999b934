/*
 * Builds the user record from the service's answer, field by field.
 */
#include "app/core/api/orvantis_user.h"

#include "app/core/api/json_fields.h"

namespace orvantis::api {

OrvantisUser OrvantisUser::fromJson(const nlohmann::json& answer) {
  OrvantisUser user;
  // Passing the member's current value as the fallback keeps the struct's own default, so a
  // missing auth_type stays EMAIL.
  user.name = textOr(answer, "name", user.name);
  user.authType = textOr(answer, "auth_type", user.authType);
  user.isEmailVerified = boolOr(answer, "is_email_verified", false);
  user.email = optionalText(answer, "email");
  user.pendingEmail = optionalText(answer, "pending_email");
  user.telegramId = optionalTruncated(answer, "telegram_id");
  user.username = optionalText(answer, "username");
  return user;
}

}  // namespace orvantis::api
