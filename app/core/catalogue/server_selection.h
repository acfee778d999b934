#pragma once
// Which server is selected, and how the selection outlives a subscription
// update or a restart. The controller persists both halves: the link's
// digest ("orvantis.server.selectedDigest"; a share link carries the
// server's credential and stays out of the preferences) and the path key
// ("orvantis.server.selectedPath").

#include <QString>

#include <optional>
#include <vector>

#include "app/core/catalogue/server_option.h"
#include "app/core/share_links/share_link_entry.h"

namespace orvantis::catalogue {

struct Selection {
  std::optional<QString> link;
  std::optional<QString> path;
  // The stored form of a link not yet known in this run: its text digest.
  std::optional<QString> linkDigest{};

  bool operator==(const Selection&) const = default;
};

// The option whose id is link, groups and options in order.
const ServerOption* selectedOption(const std::vector<ServerGroup>& groups, const std::optional<QString>& link);

// The selection as it is to be stored: the path follows a link that
// resolves; a link that resolves to nothing keeps the remembered path, so a
// later subscription can still find the server.
Selection rememberSelection(const std::vector<ServerGroup>& groups, Selection selection);

// The remembered selection carried into a new list of servers: the link
// (or the link whose digest was remembered) while it still exists; else the
// server at the remembered path (its link changed); else the first server of
// the subscription; else none. The path then follows, as rememberSelection
// stores it.
Selection restoreSelection(const std::vector<links::ShareLinkEntry>& profiles, const std::vector<ServerGroup>& groups,
                           const Selection& remembered);

}  // namespace orvantis::catalogue
