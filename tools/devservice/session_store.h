#pragma once
// Account sessions: an access token and a refresh token per session. A
// refresh rotates both; the refresh token it used is refused from then on.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace orvantis::devservice {

struct SessionTokens {
  std::string access;
  std::string refresh;
};

enum class RefreshRefusal { unknown, expired, reused };

struct RotationResult {
  std::optional<SessionTokens> tokens;
  std::optional<std::int64_t> accountId;
  RefreshRefusal refusal = RefreshRefusal::unknown;
};

class SessionStore {
 public:
  SessionStore(std::int64_t accessLifetime, std::int64_t refreshLifetime)
      : accessLifetime_(accessLifetime), refreshLifetime_(refreshLifetime) {}

  SessionTokens open(std::int64_t accountId, std::int64_t now);

  std::optional<std::int64_t> accountForAccess(const std::string& access, std::int64_t now) const;

  RotationResult rotate(const std::string& refresh, std::int64_t now);

  // Ends the session that the access token belongs to, if any.
  void closeByAccess(const std::string& access);

  std::int64_t accessLifetime() const { return accessLifetime_; }
  std::int64_t refreshLifetime() const { return refreshLifetime_; }

 private:
  struct Session {
    std::int64_t accountId;
    std::string access;
    std::int64_t accessExpiry;
    std::int64_t refreshExpiry;
  };

  std::int64_t accessLifetime_;
  std::int64_t refreshLifetime_;
  std::map<std::string, Session> byRefresh_;
  std::map<std::string, std::string> refreshByAccess_;
  std::set<std::string> retiredRefresh_;
};

}  // namespace orvantis::devservice
