/*
 * Runs a subscription text through the parser and the platform filter, and turns a format error
 * into a value instead of an exception.
 */
#include "app/core/catalogue/parse_profiles.h"

#include "app/core/share_links/subscription_format_error.h"
#include "app/core/share_links/subscription_parser.h"

namespace orvantis::catalogue {

ParsedProfiles parseProfiles(std::string_view text, const ServiceHosts& hosts) {
  try {
    return {.profiles = profilesForPlatform(links::ParseSubscription(text), hosts), .error = std::nullopt};
  } catch (const links::SubscriptionFormatError& error) {
    // Only format errors are caught; other exceptions reach the caller. The message is copied into
    // a std::string, so it outlives the exception.
    return {.profiles = {}, .error = error.what()};
  }
}

bool canImportSubscription(std::string_view text, const ServiceHosts& hosts) {
  return !parseProfiles(text, hosts).profiles.empty();
}

}  // namespace orvantis::catalogue
