#pragma once
// What a sign-up sends, and what its answer says about the referral code.

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace orvantis::api {

inline constexpr const char* kLegalVersion = "2026-09-28-draft";

struct RegistrationForm {
  QString email;  // trimmed by the caller
  QString password;
  QString name;
  std::optional<QString> referralCode;
  bool legalAccepted = false;
};

// `email`, `password`; `name` and `referral_code` (trimmed) only when not
// empty; the three legal members only when the terms were accepted.
nlohmann::ordered_json registrationBody(const RegistrationForm& form);

// `referral_applied` when it is a boolean, else none.
std::optional<bool> referralApplied(const nlohmann::json& answer);

}  // namespace orvantis::api
