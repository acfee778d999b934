#pragma once
// Replay defence for sealed requests: the timestamp must be within 300 s of
// the service's clock and each one-time number is accepted once.

#include <cstdint>
#include <map>
#include <string>

namespace orvantis::devservice {

class SealedFreshness {
 public:
  enum class Verdict { fresh, stale, replayed };

  static constexpr std::int64_t kWindowSeconds = 300;

  // Remembers `nonce` when the verdict is fresh.
  Verdict admit(std::int64_t timestamp, const std::string& nonce, std::int64_t now);

 private:
  // nonce -> the time after which its timestamp is stale anyway.
  std::map<std::string, std::int64_t> seen_;
};

}  // namespace orvantis::devservice
