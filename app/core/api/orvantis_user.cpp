/*
 * Maps the signed-in user's JSON onto a plain value, field by field. Required texts fall back to
 * the struct's own defaults, while the rest stay none when they cannot be read.
 */
#include "app/core/api/orvantis_user.h"

#include "app/core/service_answers/json_fields.h"

namespace orvantis::api {

OrvantisUser OrvantisUser::fromJson(const nlohmann::json& answer) {
  OrvantisUser user;
  user.name = answers::textOr(answer, "name", user.name);
  // Passing the field's present value as the fallback keeps the default in one place, the struct:
  // without `auth_type` this stays "EMAIL".
  user.authType = answers::textOr(answer, "auth_type", user.authType);
  user.isEmailVerified = answers::boolOr(answer, "is_email_verified", false);
  user.email = answers::optionalText(answer, "email");
  user.pendingEmail = answers::optionalText(answer, "pending_email");
  user.telegramId = answers::optionalTruncated(answer, "telegram_id");
  user.username = answers::optionalText(answer, "username");
  return user;
}

}  // namespace orvantis::api
