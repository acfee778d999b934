#pragma once
// The signed-in user, from GET /auth/me.

#include <QString>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace orvantis::api {

struct OrvantisUser {
  QString name;
  QString authType = QStringLiteral("EMAIL");
  bool isEmailVerified = false;
  std::optional<QString> email;
  std::optional<QString> pendingEmail;
  std::optional<std::int64_t> telegramId;
  std::optional<QString> username;

  // Absent or mistyped members keep their defaults.
  static OrvantisUser fromJson(const nlohmann::json& answer);

  friend bool operator==(const OrvantisUser&, const OrvantisUser&) = default;
};

}  // namespace orvantis::api
