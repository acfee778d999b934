// Any text: the parser fails with its own error or returns entries whose
// configuration is a JSON object and whose link, when read again, gives the
// same configuration.

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "app/core/share_links/subscription_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvantis::links;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<ShareLinkEntry> entries;
  try {
    entries = ParseSubscription(text);
  } catch (const SubscriptionFormatError&) {
    return 0;
  }
  for (const ShareLinkEntry& entry : entries) {
    if (!nlohmann::ordered_json::parse(entry.config).is_object()) std::abort();
    const auto again = ParseSubscription(entry.url);
    if (again.size() != 1 || again[0].config != entry.config) std::abort();
  }
  return 0;
}
