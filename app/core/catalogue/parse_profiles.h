#pragma once
// A subscription text read into the servers this program offers.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/catalogue/server_grouping.h"
#include "app/core/share_links/share_link_entry.h"

namespace orvantis::catalogue {

struct ParsedProfiles {
  std::vector<links::ShareLinkEntry> profiles;  // empty when the text failed
  std::optional<std::string> error;             // the parser's fixed message, to be recorded
};

ParsedProfiles parseProfiles(std::string_view text, const ServiceHosts& hosts);

// Whether a downloaded subscription is worth committing: it parses and
// leaves at least one server this program offers.
bool canImportSubscription(std::string_view text, const ServiceHosts& hosts);

}  // namespace orvantis::catalogue
