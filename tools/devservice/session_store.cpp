/*
 * Keeps sessions in two maps that change together: the refresh token leads to the session, and the
 * access token leads to the refresh token. Tokens that were used or closed move to a retired set,
 * which lets a repeat be told from a token never issued.
 */
#include "tools/devservice/session_store.h"

#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

#include "app/core/base64/base64.h"

namespace orvantis::devservice {
namespace {

std::string randomToken() {
  std::vector<std::uint8_t> bytes(32);
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) throw std::runtime_error("no randomness");
  // 32 bytes become 43 characters without padding.
  return base64::encode(bytes, base64::Alphabet::urlSafe, base64::Padding::without);
}

}  // namespace

SessionTokens SessionStore::open(std::int64_t accountId, std::int64_t now) {
  SessionTokens tokens{randomToken(), randomToken()};
  byRefresh_[tokens.refresh] = {accountId, tokens.access, now + accessLifetime_, now + refreshLifetime_};
  refreshByAccess_[tokens.access] = tokens.refresh;
  return tokens;
}

std::optional<std::int64_t> SessionStore::accountForAccess(const std::string& access, std::int64_t now) const {
  const auto refresh = refreshByAccess_.find(access);
  if (refresh == refreshByAccess_.end()) return std::nullopt;
  const Session& session = byRefresh_.at(refresh->second);
  // The expiry second itself is refused: opened at 1000 with a lifetime of 900, the token works
  // through 1899.
  if (session.accessExpiry <= now) return std::nullopt;
  return session.accountId;
}

RotationResult SessionStore::rotate(const std::string& refresh, std::int64_t now) {
  const auto found = byRefresh_.find(refresh);
  if (found == byRefresh_.end()) {
    return {std::nullopt, std::nullopt,
            retiredRefresh_.contains(refresh) ? RefreshRefusal::reused : RefreshRefusal::unknown};
  }
  // Copied because the erase below destroys the stored session.
  const Session old = found->second;
  refreshByAccess_.erase(old.access);
  byRefresh_.erase(found);
  retiredRefresh_.insert(refresh);
  // An expired token is retired as well, so a second try reports reused.
  if (old.refreshExpiry <= now) return {std::nullopt, std::nullopt, RefreshRefusal::expired};
  return {open(old.accountId, now), old.accountId, RefreshRefusal::unknown};
}

void SessionStore::closeByAccess(const std::string& access) {
  const auto refresh = refreshByAccess_.find(access);
  if (refresh == refreshByAccess_.end()) return;
  // The map entry supplies the refresh token, so it is erased last.
  retiredRefresh_.insert(refresh->second);
  byRefresh_.erase(refresh->second);
  refreshByAccess_.erase(refresh);
}

}  // namespace orvantis::devservice
