#pragma once
// What the catalogue becomes when a subscription is committed or restored,
// as a value the controller applies (and can roll back) in one step.
//
// Signing out leaves a default CatalogueState: no servers, no selection,
// no remembered path.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/catalogue/server_grouping.h"
#include "app/core/catalogue/server_selection.h"
#include "app/core/share_links/share_link_entry.h"

namespace orvantis::catalogue {

struct CatalogueState {
  std::vector<links::ShareLinkEntry> profiles;
  Selection selection;
};

struct SubscriptionUpdate {
  CatalogueState state;
  std::optional<std::string> error;  // the text did not parse; state has no servers
};

// The selection to remember from the current state: its link, and the path
// key of the server it names now (or the stored path when it names none).
Selection currentSelection(const CatalogueState& current, const ServiceHosts& hosts);

// The state after reading text, with the current selection carried over
// (see restoreSelection). At start-up, current holds no servers and the
// stored link and path.
SubscriptionUpdate applySubscription(const CatalogueState& current, std::string_view text, const ServiceHosts& hosts);

}  // namespace orvantis::catalogue
