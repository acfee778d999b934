#include "tools/devservice/sealed_freshness.h"

namespace orvantis::devservice {

SealedFreshness::Verdict SealedFreshness::admit(std::int64_t timestamp, const std::string& nonce,
                                                std::int64_t now) {
  // Numbers whose timestamps have gone stale can never be replayed successfully.
  std::erase_if(seen_, [now](const auto& entry) { return entry.second < now; });
  if (timestamp > now + kWindowSeconds || timestamp < now - kWindowSeconds) return Verdict::stale;
  if (seen_.contains(nonce)) return Verdict::replayed;
  seen_.emplace(nonce, timestamp + kWindowSeconds);
  return Verdict::fresh;
}

}  // namespace orvantis::devservice
