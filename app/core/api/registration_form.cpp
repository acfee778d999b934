/*
 * Builds the JSON a sign-up sends and reads back the service's word on the referral code. Both are
 * pure functions without shared state.
 */
#include "app/core/api/registration_form.h"

namespace orvantis::api {

nlohmann::ordered_json registrationBody(const RegistrationForm& form) {
  // The password goes exactly as typed, since spaces may belong to it; the ordered type keeps
  // members in insertion order.
  nlohmann::ordered_json body = {{"email", form.email.toStdString()}, {"password", form.password.toStdString()}};
  const QString name = form.name.trimmed();
  if (!name.isEmpty()) body["name"] = name.toStdString();
  // An absent code and one of spaces only both end up empty here and are left out.
  const QString referral = form.referralCode.value_or(QString()).trimmed();
  if (!referral.isEmpty()) body["referral_code"] = referral.toStdString();
  if (form.legalAccepted) {
    body["terms_accepted"] = true;
    body["privacy_acknowledged"] = true;
    body["legal_version"] = kLegalVersion;
  }
  return body;
}

std::optional<bool> referralApplied(const nlohmann::json& answer) {
  const auto applied = answer.find("referral_applied");
  // None keeps "the service did not say" apart from a plain false; the text "true" also gives
  // none.
  if (applied == answer.end() || !applied->is_boolean()) return std::nullopt;
  return applied->get<bool>();
}

}  // namespace orvantis::api
