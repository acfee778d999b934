/*
 * Builds the next catalogue state as a new value from the current one and a subscription text,
 * leaving the current one untouched.
 */
#include "app/core/catalogue/subscription_state.h"

#include <utility>

#include "app/core/catalogue/parse_profiles.h"

namespace orvantis::catalogue {

Selection currentSelection(const CatalogueState& current, const ServiceHosts& hosts) {
  return rememberSelection(groupServers(current.profiles, hosts), current.selection);
}

SubscriptionUpdate applySubscription(const CatalogueState& current, std::string_view text, const ServiceHosts& hosts) {
  // Worked out against the old profiles, since the path can only be renewed while the old link
  // still resolves.
  const Selection remembered = currentSelection(current, hosts);
  ParsedProfiles parsed = parseProfiles(text, hosts);
  const std::vector<ServerGroup> groups = groupServers(parsed.profiles, hosts);
  // Must come before the profiles are moved into the result below.
  Selection selection = restoreSelection(parsed.profiles, groups, remembered);
  return {.state = {.profiles = std::move(parsed.profiles), .selection = std::move(selection)},
          .error = std::move(parsed.error)};
}

}  // namespace orvantis::catalogue
